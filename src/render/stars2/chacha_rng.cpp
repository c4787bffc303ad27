/*
 * Produces a reproducible stream of 32-bit words from ChaCha keystream blocks.
 * chacha_key_from_seed spreads a 64-bit seed over the eight key words, chacha_block runs the
 * rounds for one counter value, and ChaCha8Rng buffers four blocks per refill and hands out their
 * words in order.
 */
#include "render/stars2/chacha_rng.hpp"

#include <bit>

namespace veltrane {
namespace {

// The standard ChaCha quarter round on four state words: add, xor, then rotate by 16, 12, 8 and 7
// bits.
void quarter_round(ChaChaBlock& s, int a, int b, int c, int d) {
  s[a] += s[b]; s[d] = std::rotl(s[d] ^ s[a], 16);
  s[c] += s[d]; s[b] = std::rotl(s[b] ^ s[c], 12);
  s[a] += s[b]; s[d] = std::rotl(s[d] ^ s[a], 8);
  s[c] += s[d]; s[b] = std::rotl(s[b] ^ s[c], 7);
}

}  // namespace

ChaChaKey chacha_key_from_seed(std::uint64_t seed) {
  constexpr std::uint64_t MULTIPLIER = 6364136223846793005ull;
  constexpr std::uint64_t INCREMENT = 11634580027462260723ull;
  ChaChaKey key{};
  std::uint64_t state = seed;
  for (std::uint32_t& word : key) {
    state = state * MULTIPLIER + INCREMENT;
    auto xorshifted = static_cast<std::uint32_t>(((state >> 18) ^ state) >> 27);
    // The top five bits of the state, so the rotation is always in 0..31.
    auto rotation = static_cast<int>(state >> 59);
    word = std::rotr(xorshifted, rotation);
  }
  return key;
}

ChaChaBlock chacha_block(const ChaChaKey& key, std::uint64_t counter, std::uint64_t nonce,
                         int double_rounds) {
  ChaChaBlock input = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (std::size_t i = 0; i < key.size(); ++i) input[4 + i] = key[i];
  input[12] = static_cast<std::uint32_t>(counter);
  input[13] = static_cast<std::uint32_t>(counter >> 32);
  input[14] = static_cast<std::uint32_t>(nonce);
  input[15] = static_cast<std::uint32_t>(nonce >> 32);

  ChaChaBlock s = input;
  for (int round = 0; round < double_rounds; ++round) {
    quarter_round(s, 0, 4, 8, 12);
    quarter_round(s, 1, 5, 9, 13);
    quarter_round(s, 2, 6, 10, 14);
    quarter_round(s, 3, 7, 11, 15);
    quarter_round(s, 0, 5, 10, 15);
    quarter_round(s, 1, 6, 11, 12);
    quarter_round(s, 2, 7, 8, 13);
    quarter_round(s, 3, 4, 9, 14);
  }
  // Adds the original input back word by word after the rounds, so the block is not just the
  // output of the rounds.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] += input[i];
  return s;
}

ChaCha8Rng::ChaCha8Rng(const ChaChaKey& key) : key_(key) {}

std::uint32_t ChaCha8Rng::next_u32() {
  // next_word_ starts at words_.size(), so the first call refills before it reads anything.
  if (next_word_ == words_.size()) refill();
  return words_[next_word_++];
}

void ChaCha8Rng::refill() {
  constexpr int DOUBLE_ROUNDS = 4;
  for (std::size_t b = 0; b < BLOCKS_PER_REFILL; ++b) {
    // The counter carries on across refills: refill n produces blocks 4n to 4n+3, so no block is
    // produced twice.
    ChaChaBlock block = chacha_block(key_, next_block_++, 0, DOUBLE_ROUNDS);
    // Block b fills words 16b to 16b+15, which keeps the buffered words in stream order.
    for (std::size_t i = 0; i < block.size(); ++i) words_[b * block.size() + i] = block[i];
  }
  next_word_ = 0;
}

}  // namespace veltrane
