#include "render/ssao/kernel_samples.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace veltrane {
namespace {

TEST(UnitFloat, UsesTheTopTwentyFourBits) {
  EXPECT_EQ(unit_float(0u), 0.0f);
  EXPECT_EQ(unit_float(0xFFu), 0.0f);  // the low byte is dropped
  EXPECT_EQ(unit_float(0x80000000u), 0.5f);
  EXPECT_EQ(unit_float(0x00000100u), 0x1p-24f);
  // The largest output stays below 1, which rounding a full 32-bit value to
  // float would not.
  EXPECT_EQ(unit_float(0xFFFFFFFFu), 1.0f - 0x1p-24f);
  EXPECT_LT(unit_float(0xFFFFFFFFu), 1.0f);
}

// Hands out a fixed list of outputs, so the draws can be followed one by one.
struct ScriptedGenerator {
  std::vector<std::uint32_t> outputs;
  std::size_t next = 0;
  std::uint32_t operator()() { return outputs.at(next++ % outputs.size()); }
};

TEST(KernelSamples, DrawsXYZThenLengthPerSample) {
  // x = 2 * 0.75 - 1 = 0.5, y = 2 * 0.25 - 1 = -0.5, z = 0.5, length 0.5.
  ScriptedGenerator generator{{0xC0000000u, 0x40000000u, 0x80000000u, 0x80000000u}};
  const auto samples = generate_kernel_samples(generator);
  EXPECT_EQ(generator.next, 4 * SSAO_KERNEL_SAMPLES);
  const float m = 1.0f / std::sqrt(0.75f);
  for (const auto& s : samples) {
    EXPECT_FLOAT_EQ(s.x, 0.5f * m * 0.5f);
    EXPECT_FLOAT_EQ(s.y, -0.5f * m * 0.5f);
    EXPECT_FLOAT_EQ(s.z, 0.5f * m * 0.5f);
  }
}

TEST(KernelSamples, ThreadGeneratorGivesHemisphereSamplesInsideTheUnitBall) {
  const auto samples = generate_kernel_samples(thread_generator());
  float longest = 0.0f;
  for (const auto& s : samples) {
    EXPECT_GE(s.z, 0.0f);
    EXPECT_LT(glm::length(s), 1.0f + 1e-6f);
    longest = std::max(longest, glm::length(s));
  }
  // 128 uniform lengths: the longest is near 1, and the samples differ.
  EXPECT_GT(longest, 0.9f);
  EXPECT_NE(samples[0], samples[1]);
}

TEST(KernelSamples, EachThreadHasItsOwnGenerator) {
  std::mt19937* other = nullptr;
  std::thread([&] { other = &thread_generator(); }).join();
  EXPECT_NE(other, &thread_generator());
}

}  // namespace
}  // namespace veltrane
