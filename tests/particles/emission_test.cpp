/*
 * Checks emission_count, which returns how many particles one fixed step emits from a rate, the
 * step length, a random draw and a burst. The table pins its rounding, zero, negative, NaN and
 * overflow results, and a seeded run checks the average.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/duration.hpp"
#include "core/random.hpp"
#include "particles/emission.hpp"

namespace veltrane::particles {
namespace {

// Rate 30 gives half a particle per step in the table below, so STEP is 1/60 s.
const float STEP = FIXED_TIME_STEP.as_secs_f32();

struct EmissionCase {
  const char* name;
  float emit_rate;
  float r;
  std::uint32_t burst;
  std::uint32_t expected;
};

class EmissionCount : public ::testing::TestWithParam<EmissionCase> {};

// Each row fixes the draw, so the result is exact.
TEST_P(EmissionCount, FollowsTheRoundingRule) {
  const auto& c = GetParam();
  EXPECT_EQ(emission_count(c.emit_rate, STEP, c.r, c.burst), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmissionCount,
    ::testing::Values(
        // 200,000 per second: 3,333.33 per step, rounded up for every draw.
        EmissionCase{"rate_200000_low_draw", 200'000.0f, 0.0f, 0, 3334},
        EmissionCase{"rate_200000_high_draw", 200'000.0f, 0.999f, 0, 3334},
        // x = 0.5: down when the draw is above it, up otherwise.
        EmissionCase{"half_draw_above", 30.0f, 0.75f, 0, 0},
        EmissionCase{"half_draw_below", 30.0f, 0.25f, 0, 1},
        EmissionCase{"zero_rate", 0.0f, 0.0f, 0, 0},
        EmissionCase{"zero_rate_burst", 0.0f, 0.5f, 10, 10},
        EmissionCase{"burst_adds", 200'000.0f, 0.5f, 6, 3340},
        EmissionCase{"negative_rate", -1000.0f, 0.5f, 0, 0},
        EmissionCase{"nan_rate", std::numeric_limits<float>::quiet_NaN(), 0.5f, 3, 3},
        EmissionCase{"saturates", 1e30f, 0.5f, 0, 4'294'967'295u},
        EmissionCase{"burst_wraps", 1e30f, 0.5f, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.5 / STEP per second gives x = 0.5, so each step emits 0 or 1 depending on its draw.
TEST(EmissionCount, HalfAParticlePerStepEmitsInAboutHalfOfTheSteps) {
  // A fixed seed makes the 4000 draws repeatable; the count must land within 2000 ± 400.
  thread_generator().seed(16);
  int emitting = 0;
  const int steps = 4000;
  for (int i = 0; i < steps; ++i)
    emitting += static_cast<int>(emission_count(0.5f / STEP, STEP, next_unit_float(), 0));
  EXPECT_NEAR(emitting, steps / 2, steps / 10);
}

}  // namespace
}  // namespace veltrane::particles
