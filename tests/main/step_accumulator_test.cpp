/*
 * Feeds StepAccumulator one frame time at a time and drains every whole fixed step after each add.
 * It then checks the step count of each frame and the time still pending at the end.
 */
#include "main/step_accumulator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/duration.hpp"

namespace veltrane {
namespace {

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
