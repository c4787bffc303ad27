/*
 * Pins down the nebula layers the generator draws. Five layers from the fixed seed must match
 * stored values exactly, and the layers for 200 seeds must stay inside their ranges. A uniform
 * draw that would round up to its upper bound must be drawn again. Asking for fewer layers must
 * zero the rest and leave the earlier ones unchanged. The exact comparisons use hexadecimal float
 * literals, so no decimal rounding separates the stored values from the computed ones.
 */
#include "render/stars2/nebula_generator.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace veltrane {
namespace {

// The sky's five layers, bit for bit, as an independent implementation of the
// same draws computes them.
TEST(NebulaGenerator, FiveLayersFromTheFixedSeedAreBitExact) {
  struct Expected {
    float r, g, b, ox, oy, oz, scale, intensity, falloff;
  };
  // One row per layer, in the field order of Expected: colour, offset, scale, intensity, falloff.
  const Expected expected[] = {
      {0x1.d0f6dap-1f, 0x1.21b22ep-1f, 0x1.2e9e30p-1f, 0x1.8cbd40p+4f, -0x1.6b7a64p+7f,
       0x1.f4b120p+4f, 0x1.49e610p+2f, 0x1.a6a748p-1f, 0x1.00fb20p+2f},
      {0x1.eef250p-1f, 0x1.b52720p-1f, 0x1.a98290p-3f, 0x1.ce1a40p+5f, -0x1.7b6d40p+6f,
       0x1.12d748p+6f, 0x1.374978p+1f, 0x1.9ccc8cp-1f, 0x1.169d86p+2f},
      {0x1.4027f0p-3f, 0x1.b3bdc8p-1f, 0x1.fb9d4ep-1f, 0x1.2b09d0p+6f, 0x1.70c1f0p+4f,
       0x1.739080p+4f, 0x1.0bd328p+0f, 0x1.a0a1bap-1f, 0x1.7737e4p+2f},
      {0x1.0b30b8p-1f, 0x1.5e0250p-4f, 0x1.5baed6p-1f, 0x1.7e0864p+7f, -0x1.fc7b94p+6f,
       0x1.058d30p+6f, 0x1.2994f4p-1f, 0x1.c70992p-1f, 0x1.574328p+2f},
      {0x1.01f500p-5f, 0x1.55f2d0p-1f, 0x1.094480p-3f, -0x1.c940fcp+6f, 0x1.c23538p+6f,
       -0x1.ca54c0p+2f, 0x1.16941cp-2f, 0x1.9fdf3ap-1f, 0x1.b0d9f4p+1f},
  };
  auto nebulas = generate_nebulas(5);
  for (std::size_t i = 0; i < NEBULA_COUNT; ++i) {
    const Nebula& n = nebulas[i];
    const Expected& e = expected[i];
    // Adds the layer index to every failure message below, so a mismatch names the layer it came
    // from.
    SCOPED_TRACE(i);
    EXPECT_EQ(n.color.r, e.r);
    EXPECT_EQ(n.color.g, e.g);
    EXPECT_EQ(n.color.b, e.b);
    EXPECT_EQ(n.offset.x, e.ox);
    EXPECT_EQ(n.offset.y, e.oy);
    EXPECT_EQ(n.offset.z, e.oz);
    EXPECT_EQ(n.scale, e.scale);
    EXPECT_EQ(n.intensity, e.intensity);
    EXPECT_EQ(n.falloff, e.falloff);
  }
}

TEST(NebulaGenerator, LayersOfAnySeedStayInTheirRanges) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    NebulaGenerator generator(seed);
    for (std::size_t i = 0; i < NEBULA_COUNT; ++i) {
      Nebula n = generator.layer(i);
      // The scale range halves with each layer, since ldexp(1, -i) is 2^-i: layer 0 lies in [3,
      // 6), layer 1 in [1.5, 3) and layer 2 in [0.75, 1.5).
      float step = std::ldexp(1.0f, -static_cast<int>(i));
      EXPECT_GE(n.scale, 3.0f * step);
      EXPECT_LT(n.scale, 6.0f * step);
      for (float c : {n.color.r, n.color.g, n.color.b}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LT(c, 1.0f);
      }
      // Intensity, falloff and every offset component share one range across all layers; only
      // scale depends on the layer index.
      EXPECT_GE(n.intensity, 0.75f);
      EXPECT_LT(n.intensity, 0.9f);
      EXPECT_GE(n.falloff, 3.3f);
      EXPECT_LT(n.falloff, 6.0f);
      for (float o : {n.offset.x, n.offset.y, n.offset.z}) {
        EXPECT_GE(o, -200.0f);
        EXPECT_LT(o, 200.0f);
      }
    }
  }
}

// Above 2^24 floats are two apart, so about half of the draws in [2^24, 2^24 + 2)
// round up to the upper bound and must be drawn again.
TEST(NebulaGenerator, ValueThatRoundsToTheUpperBoundIsDrawnAgain) {
  NebulaGenerator generator(5);
  // Between 2^24 and 2^24 + 2 the only representable floats are the two bounds. Since a result
  // equal to the upper bound is rejected and drawn again, all 1000 draws must return the lower
  // bound.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator.uniform(0x1p24f, 0x1p24f + 2.0f), 0x1p24f);
}

TEST(NebulaGenerator, FewerLayersLeaveTheRestZeroAndTheFirstUnchanged) {
  // The first three layers must match bit for bit, so a layer's draws cannot depend on how many
  // layers are requested after it.
  auto three = generate_nebulas(3);
  auto five = generate_nebulas(5);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(three[i].color, five[i].color);
    EXPECT_EQ(three[i].offset, five[i].offset);
    EXPECT_EQ(three[i].scale, five[i].scale);
    EXPECT_EQ(three[i].intensity, five[i].intensity);
    EXPECT_EQ(three[i].falloff, five[i].falloff);
  }
  // Layers past the requested count stay all zero; a zero intensity is what the pass and the CPU
  // reference treat as a switched-off layer.
  for (std::size_t i = 3; i < NEBULA_COUNT; ++i) {
    EXPECT_EQ(three[i].color, glm::vec3(0.0f));
    EXPECT_EQ(three[i].offset, glm::vec3(0.0f));
    EXPECT_EQ(three[i].scale, 0.0f);
    EXPECT_EQ(three[i].intensity, 0.0f);
    EXPECT_EQ(three[i].falloff, 0.0f);
  }
}

}  // namespace
}  // namespace veltrane
