#include "core/duration.hpp"

#include <gtest/gtest.h>

#include "main/step_accumulator.hpp"

namespace veltrane {
namespace {

TEST(Duration, FixedStepIsASixtiethTruncated) {
  EXPECT_EQ(FIXED_TIME_STEP, (Duration{0, 16'666'666}));
}

TEST(Duration, AdditionCarriesIntoSeconds) {
  EXPECT_EQ((Duration{1, 999'999'999} + Duration{0, 1}), (Duration{2, 0}));
  EXPECT_EQ((Duration{0, 600'000'000} + Duration{0, 600'000'000}), (Duration{1, 200'000'000}));
}

TEST(Duration, SubtractionBorrowsAndSaturatesAtZero) {
  EXPECT_EQ((Duration{2, 0}.saturating_sub(Duration{0, 1})), (Duration{1, 999'999'999}));
  EXPECT_EQ((Duration{0, 5}.saturating_sub(Duration{1, 0})), (Duration{}));
}

TEST(Duration, InstantsInReverseGiveZero) {
  const auto a = std::chrono::steady_clock::now();
  const auto b = a + std::chrono::milliseconds(3);
  EXPECT_EQ(elapsed_between(a, b), Duration::from_nanos(3'000'000));
  EXPECT_EQ(elapsed_between(b, a), Duration{});
}

TEST(Duration, SecondsAsFloatAddsTheTwoPartsSeparately) {
  const Duration d{33, 500'000'000};
  EXPECT_EQ(d.as_secs_f32(), 33.0f + 0.5f);
  const Duration big{16'777'217, 1};
  EXPECT_EQ(big.as_secs_f32(), static_cast<float>(16'777'217ull) + 1e-9f);
}

struct StepCase {
  const char* name;
  std::vector<std::uint64_t> frames_ns;
  std::vector<int> steps;
  Duration left;
};

class StepCounting : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepCounting, RunsWholeStepsAndCarriesTheRest) {
  StepAccumulator accumulator;
  std::vector<int> steps;
  for (auto ns : GetParam().frames_ns) {
    accumulator.add(Duration::from_nanos(ns));
    int count = 0;
    while (accumulator.take_step()) ++count;
    steps.push_back(count);
  }
  EXPECT_EQ(steps, GetParam().steps);
  EXPECT_EQ(accumulator.pending(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StepCounting,
    ::testing::Values(StepCase{"exactly_one_step", {16'666'666}, {1}, {}},
                      StepCase{"one_ns_short", {16'666'665}, {0}, {0, 16'666'665}},
                      StepCase{"short_frame_carries", {16'666'665, 1}, {0, 1}, {}},
                      StepCase{"fifty_ms", {50'000'000}, {3}, {0, 2}},
                      StepCase{"stall_of_five_seconds", {5'000'000'000}, {300}, {0, 200}},
                      StepCase{"many_small_frames",
                               {4'000'000, 4'000'000, 4'000'000, 4'000'000, 4'000'000},
                               {0, 0, 0, 0, 1},
                               {0, 3'333'334}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
