#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrane {

using ChaChaKey = std::array<std::uint32_t, 8>;
using ChaChaBlock = std::array<std::uint32_t, 16>;

// The 256-bit key made from a 64-bit seed by eight PCG32 steps (one key word
// each, k0 first), so that a small seed still fills the whole key.
ChaChaKey chacha_key_from_seed(std::uint64_t seed);

// One ChaCha keystream block: the four "expand 32-byte k" words, the key, the
// 64-bit block counter (low word first) and the 64-bit nonce, after
// `double_rounds` column-plus-diagonal rounds, added word by word to the input.
ChaChaBlock chacha_block(const ChaChaKey& key, std::uint64_t counter, std::uint64_t nonce,
                         int double_rounds);

// ChaCha with 8 rounds as a stream of 32-bit words (block 0 words 0..15, then
// block 1, ...), nonce 0. The keystream is produced four blocks at a time.
// The same key gives the same words on every machine: the nebula sky depends
// on it.
class ChaCha8Rng {
 public:
  explicit ChaCha8Rng(const ChaChaKey& key);
  static ChaCha8Rng from_seed(std::uint64_t seed) { return ChaCha8Rng(chacha_key_from_seed(seed)); }

  std::uint32_t next_u32();

 private:
  static constexpr std::size_t BLOCKS_PER_REFILL = 4;
  void refill();

  ChaChaKey key_;
  std::uint64_t next_block_ = 0;
  std::array<std::uint32_t, 16 * BLOCKS_PER_REFILL> words_{};
  std::size_t next_word_ = words_.size();
};

}  // namespace veltrane
