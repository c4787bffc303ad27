/*
 * Drives run_frame_loop with a fake window, show and clock that all append to one shared trace.
 * The trace is compared with the order the loop must keep in each frame: events, a possible
 * resize, the fixed steps the accumulated time holds, one draw and one swap. The clock hands out a
 * start instant plus one instant per frame and fails the test on any extra read. The window closes
 * itself after its last listed frame, and the show can be told to fail a chosen step, which must
 * end the run at once.
 */
#include "main/frame_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using Trace = std::vector<std::string>;

// Flattens a Duration into total nanoseconds so traces read as one number; for example, {1, 5}
// becomes "1000000005".
std::string nanos(Duration d) { return std::to_string(d.secs * Duration::NANOS_PER_SEC + d.nanos); }

// A window whose close flag is set by the events of its last frame (as an
// Escape press sets it), with a framebuffer size per frame.
struct FakeWindow {
  Trace& trace;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // one per frame
  std::size_t frame = 0;
  bool closing = false;

  bool should_close() const { return closing; }
  void handle_events() {
    trace.push_back("events");
    ++frame;
    closing = frame == sizes.size();
  }
  // frame is counted up by handle_events, so size lookups are valid only after the first events
  // call, and at() throws otherwise.
  std::uint32_t framebuffer_width() const { return sizes.at(frame - 1).first; }
  std::uint32_t framebuffer_height() const { return sizes.at(frame - 1).second; }
  void swap_buffers() { trace.push_back("swap"); }
};

// Records what the loop asks of the show; the step numbered `failing_step`
// (counted from 1 over the whole run) fails.
struct FakeShow {
  Trace& trace;
  std::size_t failing_step = 0;
  std::size_t steps = 0;

  void resize(std::uint32_t width, std::uint32_t height) {
    trace.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  Result<void> fixed_step(Duration elapsed) {
    trace.push_back("step " + nanos(elapsed));
    // steps counts across frames, so failing_step 3 can land mid-frame; the default 0 never
    // matches because the count starts at 1.
    if (++steps == failing_step) return fail("the step failed");
    return {};
  }
  void draw(Duration elapsed, Duration frame_time) {
    trace.push_back("draw " + nanos(elapsed) + " " + nanos(frame_time));
  }
};

// Gives the start instant, then one instant per frame, each `frame_times`
// later than the one before.
struct FakeClock {
  explicit FakeClock(const std::vector<std::uint64_t>& frame_times) {
    auto t = Instant{} + std::chrono::hours(1);
    instants.push_back(t);
    for (const auto ns : frame_times) instants.push_back(t += std::chrono::nanoseconds(ns));
  }
  Instant operator()() {
    // Any read beyond the start plus one per frame is a test failure, while returning the last
    // instant lets the loop run to its end.
    if (next == instants.size()) {
      ADD_FAILURE() << "the clock was read more than once per frame";
      return instants.back();
    }
    return instants[next++];
  }
  std::vector<Instant> instants;
  std::size_t next = 0;
};

// Passed as the loop's starting size, so a window reporting this size needs no resize.
constexpr std::pair<std::uint32_t, std::uint32_t> PREPARED{1920, 1080};

struct StepCase {
  const char* name;
  std::vector<std::uint64_t> frame_times;  // ns
  std::vector<int> steps;                  // per frame

  friend void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }
};

class FrameSteps : public ::testing::TestWithParam<StepCase> {};

// Every frame: events, its steps with the frame's elapsed time, the draw with
// elapsed and frame time, the swap.
TEST_P(FrameSteps, RunTheStepsTheFrameTimeHoldsThenDrawAndSwap) {
  const auto& c = GetParam();
  Trace trace;
  FakeWindow window{trace, std::vector(c.frame_times.size(), PREPARED)};
  FakeShow show{trace};
  ASSERT_TRUE(run_frame_loop(window, show, FakeClock(c.frame_times), PREPARED.first, PREPARED.second));

  Trace expected;
  std::uint64_t elapsed = 0;
  for (std::size_t i = 0; i < c.frame_times.size(); ++i) {
    elapsed += c.frame_times[i];
    expected.push_back("events");
    for (int s = 0; s < c.steps[i]; ++s) expected.push_back("step " + std::to_string(elapsed));
    expected.push_back("draw " + std::to_string(elapsed) + " " + std::to_string(c.frame_times[i]));
    expected.push_back("swap");
  }
  EXPECT_EQ(trace, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSteps,
    ::testing::Values(StepCase{"first_frame_at_the_start_runs_none", {0}, {0}},
                      StepCase{"exactly_one_step", {16'666'666}, {1}},
                      StepCase{"one_nanosecond_short_carries_to_the_next_frame", {16'666'665, 1}, {0, 1}},
                      // 3 x 16,666,666 = 49,999,998: 2 ns are left.
                      StepCase{"fifty_ms_leave_two_ns", {50'000'000, 16'666'664, 16'666'663}, {3, 1, 0}},
                      StepCase{"a_stall_runs_all_its_steps_before_the_draw", {3'000'000'000}, {180}},
                      StepCase{"steps_follow_the_frames", {10'000'000, 10'000'000, 40'000'000}, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLoop, ResizesOnceWhenTheFramebufferSizeChangesBeforeThatFramesSteps) {
  Trace trace;
  // Frame 3 repeats frame 2's size and must not resize; frame 4 returns to the prepared size and
  // must.
  FakeWindow window{trace, {PREPARED, {800, 600}, {800, 600}, PREPARED}};
  FakeShow show{trace};
  const testing::LogCapture log;
  const std::vector<std::uint64_t> frames(4, 16'666'666);
  ASSERT_TRUE(run_frame_loop(window, show, FakeClock(frames), PREPARED.first, PREPARED.second));
  Trace resizes;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (!trace[i].starts_with("resize")) continue;
    resizes.push_back(trace[i]);
    ASSERT_GT(i, 0u);
    EXPECT_EQ(trace[i - 1], "events");
    // Each resize must sit right after the events and before that frame's first step.
    EXPECT_TRUE(trace[i + 1].starts_with("step")) << trace[i + 1];
  }
  EXPECT_EQ(resizes, (Trace{"resize 800x600", "resize 1920x1080"}));
  EXPECT_TRUE(log.contains("Resizing to 800x600"));
}

// The failing step's error ends the run: no further step, no draw, no swap,
// no further frame.
TEST(FrameLoop, AStepErrorEndsTheRunBeforeTheDraw) {
  Trace trace;
  FakeWindow window{trace, std::vector(3, PREPARED)};
  // Frame 1 runs step 1; frame 2 holds 50 ms, which is three steps, and the third step overall
  // fails, so frame 2 shows only two steps.
  FakeShow show{trace, 3};
  const testing::LogCapture log;
  const auto result = run_frame_loop(window, show, FakeClock({16'666'666, 50'000'000, 16'666'666}),
                                     PREPARED.first, PREPARED.second);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().chain(), std::vector<std::string>{"the step failed"});
  EXPECT_EQ(trace, (Trace{"events", "step 16666666", "draw 16666666 16666666", "swap", "events", "step 66666666",
                          "step 66666666"}));
  EXPECT_TRUE(log.contains("Starting render loop..."));
  // The exit line is written only on a close, not when a step error ends the run.
  EXPECT_FALSE(log.contains("Application exit"));
}

TEST(FrameLoop, TheCloseFlagEndsTheRunAfterTheFrameThatSetItWithTheExitLine) {
  Trace trace;
  FakeWindow window{trace, {PREPARED}};
  FakeShow show{trace};
  const testing::LogCapture log;
  ASSERT_TRUE(run_frame_loop(window, show, FakeClock({20'000'000}), PREPARED.first, PREPARED.second));
  EXPECT_EQ(trace, (Trace{"events", "step 20000000", "draw 20000000 20000000", "swap"}));
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"Starting render loop...", "Application exit"}));
}

}  // namespace
}  // namespace veltrane
