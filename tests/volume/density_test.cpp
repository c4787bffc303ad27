/*
 * Tests the seeded noise and the density volume built from it. The noise is checked for sameness
 * under one seed, its range and mean, and its continuity along random lines. Single voxels are
 * checked against the fall-off times a shade computed here from the noise. The whole-volume fill
 * is checked for bounds, for agreement with voxel_density, and for giving identical bits on one
 * thread and on many. The slice fill is checked to write exactly its own slice.
 */
#include "volume/density.hpp"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace veltrane {
namespace {

class NoiseTest : public ::testing::Test {
 protected:
  OpenSimplexNoise noise{VOLUME_NOISE_SEED};
};

TEST_F(NoiseTest, SameSeedGivesSameValuesOtherSeedOthers) {
  OpenSimplexNoise again(VOLUME_NOISE_SEED), other(2);
  int differing = 0;
  for (int i = 0; i < 100; ++i) {
    double x = i * 1.37, y = i * -2.11, z = i * 0.53;
    EXPECT_EQ(noise.eval(x, y, z), again.eval(x, y, z));
    differing += noise.eval(x, y, z) != other.eval(x, y, z);
  }
  // Allows a few of the hundred points to agree by chance under the other seed.
  EXPECT_GT(differing, 90);
}

TEST_F(NoiseTest, ValuesAreCentredAndSpanAboutMinusOneToOne) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coordinate(-2000.0, 2000.0);
  // Starting both extremes at 0 does no harm, because the checks below require values under -0.7
  // and over 0.7 anyway.
  double lowest = 0, highest = 0, sum = 0;
  constexpr int SAMPLES = 1'000'000;
  for (int i = 0; i < SAMPLES; ++i) {
    double v = noise.eval(coordinate(rng), coordinate(rng), coordinate(rng));
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
  }
  EXPECT_GE(lowest, -1.0);
  EXPECT_LE(highest, 1.0);
  EXPECT_LT(lowest, -0.7);
  EXPECT_GT(highest, 0.7);
  EXPECT_NEAR(sum / SAMPLES, 0.0, 0.01);
}

// A lattice point left out of the kernel sum shows as a jump where the sample
// crosses a cell boundary.
TEST_F(NoiseTest, IsContinuousAcrossCellBoundaries) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  // Each line takes 999,999 steps of length 1e-6, so it covers about one unit; dividing the
  // largest jump by STEP gives the largest slope seen.
  constexpr double STEP = 1e-6;
  double largest_jump = 0;
  for (int line = 0; line < 10; ++line) {
    double x = coordinate(rng), y = coordinate(rng), z = coordinate(rng);
    double dx = coordinate(rng), dy = coordinate(rng), dz = coordinate(rng);
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Normalises the random direction to length 1, then scales it to one STEP.
    dx *= STEP / length, dy *= STEP / length, dz *= STEP / length;
    double previous = noise.eval(x, y, z);
    for (int i = 1; i < 1'000'000; ++i) {
      double v = noise.eval(x + i * dx, y + i * dy, z + i * dz);
      largest_jump = std::max(largest_jump, std::abs(v - previous));
      previous = v;
    }
  }
  // The noise's slope stays below 10 per unit; a jump would exceed it.
  EXPECT_LT(largest_jump / STEP, 10.0);
}

struct VoxelCase {
  std::uint32_t x, y, z;
  // The expected fall-off factor at this voxel.
  double fall_off;
};

void PrintTo(const VoxelCase& c, std::ostream* os) {
  *os << "voxel (" << c.x << ", " << c.y << ", " << c.z << ")";
}

class VoxelDensityTest : public NoiseTest, public ::testing::WithParamInterface<VoxelCase> {};

// The shade is the noise at (4.4 z, 4.4 y, 4.4 x) mapped onto [0.75, 1].
TEST_P(VoxelDensityTest, IsFallOffTimesShadeOfTheNoiseAtTheScaledIndices) {
  const VoxelCase& c = GetParam();
  // The indices go to the noise in reversed order: z first, x last.
  double n = noise.eval(4.4 * c.z, 4.4 * c.y, 4.4 * c.x);
  double m = 4.0 * n;
  // Example: n = 0.1 gives m = 0.4 and a shade of 1.4 × 0.5 × 0.25 + 0.75 = 0.925; m below -1
  // gives 0.75 and m above 1 is clamped to 1, giving 1.0.
  double shade = m < -1.0 ? 0.75 : (std::min(1.0, m) + 1.0) * 0.5 * 0.25 + 0.75;
  float value = voxel_density(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE, c.x, c.y, c.z);
  EXPECT_FLOAT_EQ(value, static_cast<float>(c.fall_off * shade));
}

// Distances follow FilledVolumeTest::distance: index 0 maps to -1 and 128 maps to 0, so (0, 128,
// 128) lies at 55; index 8 maps to -0.9375, giving 51.5625; the corners lie near 95, where the
// fall-off is 0.
INSTANTIATE_TEST_SUITE_P(
    Voxels, VoxelDensityTest,
    ::testing::Values(VoxelCase{128, 128, 128, 1.0},  // the centre: shade alone
                      VoxelCase{0, 128, 128, 0.6},    // d = 55
                      VoxelCase{128, 0, 128, 0.6}, VoxelCase{128, 128, 0, 0.6},
                      VoxelCase{128, 128, 8, 0.94375},  // d = 51.5625
                      VoxelCase{100, 150, 110, 1.0},    // asymmetric, inside the ball
                      VoxelCase{0, 0, 0, 0.0}, VoxelCase{255, 255, 255, 0.0},
                      VoxelCase{0, 255, 0, 0.0}),
    [](const auto& info) {
      return "voxel_" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y) + "_" +
             std::to_string(info.param.z);
    });

class FilledVolumeTest : public NoiseTest {
 protected:
  static double distance(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Maps index i to i/128 − 1, so 0 → -1, 128 → 0 and 255 → 0.9921875, and then scales the
    // radius by 55.
    auto u = [](std::uint32_t i) { return (i * (1.0 / 256.0)) * 2.0 - 1.0; };
    return std::sqrt(u(x) * u(x) + (u(y) * u(y) + u(z) * u(z))) * 55.0;
  }
};

TEST_F(FilledVolumeTest, EveryVoxelLiesInItsBandAndSlicesHoldTheirOwnVoxels) {
  DensityData data = fill_volume(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE);
  std::size_t checked = 0;
  for (std::uint32_t z = 0; z < VOLUME_DIMENSION; ++z)
    for (std::uint32_t y = 0; y < VOLUME_DIMENSION; ++y)
      for (std::uint32_t x = 0; x < VOLUME_DIMENSION; ++x) {
        // x varies fastest, a row holds 256 values and a slice holds 65536.
        float v = data.values()[z * 65536 + y * 256 + x];
        double d = distance(x, y, z);
        ASSERT_GE(v, 0.0f) << x << "," << y << "," << z;
        ASSERT_LE(v, 1.0f) << x << "," << y << "," << z;
        // Inside the radius the fall-off leaves at least the shade's floor of 0.75, and from 61
        // outward every value is exactly zero.
        if (d < VOLUME_RADIUS) ASSERT_GE(v, 0.75f) << x << "," << y << "," << z;
        if (d >= 61.0) ASSERT_EQ(v, 0.0f) << x << "," << y << "," << z;
        // Selects about one voxel in 97, spread through the volume; that is roughly 173,000 of the
        // 16.7 million, which keeps the count above 100,000.
        if ((x ^ y ^ z) % 97 == 0) {
          ASSERT_EQ(v, voxel_density(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE, x, y, z));
          ++checked;
        }
      }
  EXPECT_GT(checked, 100'000u);
}

TEST_F(FilledVolumeTest, OneThreadAndAllThreadsGiveIdenticalVolumes) {
  DensityData parallel = fill_volume(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE);
  // An arena with one thread makes the fill run serially; memcmp compares the bits, so any result
  // that depends on ordering would show.
  tbb::task_arena single(1);
  DensityData serial = single.execute(
      [&] { return fill_volume(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE); });
  EXPECT_EQ(std::memcmp(parallel.values().data(), serial.values().data(),
                        VOLUME_VOXELS * sizeof(float)),
            0);
}

TEST_F(FilledVolumeTest, SliceFillWritesOnlyItsSlice) {
  DensityData data;
  // -1 cannot come out of the fill, whose values lie in [0, 1], so any -1 left over marks a voxel
  // that was not written.
  std::ranges::fill(data.values(), -1.0f);
  fill_volume_slice(data, noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE, 128);
  auto values = data.values();
  // The last value of slice 127 and the first of slice 129 must still hold the marker.
  EXPECT_EQ(values[128 * 65536 - 1], -1.0f);
  EXPECT_EQ(values[129 * 65536], -1.0f);
  EXPECT_EQ(std::ranges::count(values.subspan(128 * 65536, 65536), -1.0f), 0);
  EXPECT_EQ(data.at(128, 128, 128),
            voxel_density(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE, 128, 128, 128));
}

}  // namespace
}  // namespace veltrane
