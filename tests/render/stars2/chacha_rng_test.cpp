/*
 * Checks the ChaCha block function against fixed keystream vectors for 8 and 20 rounds, then
 * checks two things about seeding. ChaCha8Rng must hand out the words of consecutive 8-round
 * blocks in order across its refills, and a seed must turn into a fixed key. The vector tests
 * compare hex text, so a failure shows which byte of the 64-byte block differs.
 */
#include "render/stars2/chacha_rng.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace veltrane {
namespace {

// Published ChaCha test vectors: all-zero 256-bit key and nonce, keystream as
// bytes. Eight rounds (blocks 0 and 1) and twenty rounds (block 0).
struct KeystreamVector {
  // Passed to chacha_block as the round parameter; the test name prints twice this value, so 4
  // gives 8 rounds and 10 gives 20.
  int double_rounds;
  // The block counter, which selects which 64-byte block of the keystream is produced.
  std::uint64_t counter;
  std::string bytes;
};

// Writes each 32-bit word as four bytes, least significant first, so the text follows the byte
// order of the keystream; for example, 0x0a0b0c0d becomes 0d0c0b0a.
std::string to_hex_bytes(const ChaChaBlock& block) {
  std::string out;
  for (std::uint32_t word : block)
    for (int b = 0; b < 4; ++b) out += fmt::format("{:02x}", (word >> (8 * b)) & 0xff);
  return out;
}

class ChaChaVectorTest : public ::testing::TestWithParam<KeystreamVector> {};

TEST_P(ChaChaVectorTest, BlockMatchesPublishedKeystream) {
  const KeystreamVector& v = GetParam();
  EXPECT_EQ(to_hex_bytes(chacha_block(ChaChaKey{}, v.counter, 0, v.double_rounds)), v.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    ZeroKey, ChaChaVectorTest,
    ::testing::Values(
        KeystreamVector{4, 0,
                        "3e00ef2f895f40d67f5bb8e81f09a5a12c840ec3ce9a7f3b181be188ef711a1e"
                        "984ce172b9216f419f445367456d5619314a42a3da86b001387bfdb80e0cfe42"},
        KeystreamVector{4, 1,
                        "d2aefa0deaa5c151bf0adb6c01f2a5adc0fd581259f9a2aadcf20f8fd566a26b"
                        "5032ec38bbc5da98ee0c6f568b872a65a08abf251deb21bb4b56e5d8821e68aa"},
        KeystreamVector{10, 0,
                        "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
                        "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"}),
    [](const auto& info) {
      return std::to_string(2 * info.param.double_rounds) + "_rounds_block_" + std::to_string(info.param.counter);
    });

TEST(ChaCha8Rng, StreamsTheKeystreamWordsAcrossRefills) {
  ChaChaKey key = chacha_key_from_seed(42);
  ChaCha8Rng rng(key);
  // Nine consecutive blocks are compared word by word, so a refill that skipped or repeated a
  // counter would fail at the first word of the block concerned.
  for (std::uint64_t block = 0; block < 9; ++block) {
    ChaChaBlock expected = chacha_block(key, block, 0, 4);
    for (std::uint32_t word : expected) ASSERT_EQ(rng.next_u32(), word) << "block " << block;
  }
}

TEST(ChaCha8Rng, KeyComesFromEightPcg32Steps) {
  // Pins the key derived from one seed, so any change to the seeding steps shows up as a mismatch.
  EXPECT_EQ(chacha_key_from_seed(133700000),
            (ChaChaKey{0x0d70fa06, 0xaa077d51, 0x15739dd8, 0xc7e838a8, 0xddab6a2c, 0x31d5f76f,
                       0xe1d0c462, 0xe195f5cb}));
}

}  // namespace
}  // namespace veltrane
