#include "main/show_clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace veltrane {
namespace {

using std::chrono::milliseconds;

// Puts the frame-time setting back as it was when it is destroyed.
class FrameTimeSetting {
 public:
  FrameTimeSetting() {
    if (const char* value = std::getenv(NAME)) before_ = value;
  }
  ~FrameTimeSetting() {
    if (before_)
      ::setenv(NAME, before_->c_str(), 1);
    else
      ::unsetenv(NAME);
  }
  FrameTimeSetting(const FrameTimeSetting&) = delete;
  FrameTimeSetting& operator=(const FrameTimeSetting&) = delete;

 private:
  static constexpr const char* NAME = "VELTRANE_FRAME_TIME";
  std::optional<std::string> before_;
};

TEST(ShowClock, AFixedFrameTimeMovesEachReadingOnByExactlyThat) {
  ShowClock clock(milliseconds(250));
  const Instant start = clock();
  const Instant first = clock();
  const Instant second = clock();
  EXPECT_EQ(first - start, milliseconds(250));
  EXPECT_EQ(second - first, milliseconds(250));
}

// Readings of the monotonic clock a moment apart are far closer than the
// half second a fixed clock would move on.
TEST(ShowClock, TheEnvironmentFixesTheFrameTimeOnlyWithSecondsFromANanosecondOn) {
  struct Case {
    const char* value;
    bool fixed;
  };
  const FrameTimeSetting restored;
  for (const Case c : {Case{"0.5", true}, Case{"5e-1", true}, Case{"0", false}, Case{"-0.5", false},
                       Case{"half", false}, Case{"0.5s", false}, Case{"", false}, Case{"inf", false}}) {
    ::setenv("VELTRANE_FRAME_TIME", c.value, 1);
    auto clock = ShowClock::from_environment();
    const Instant start = clock();
    const auto step = clock() - start;
    if (c.fixed)
      EXPECT_EQ(step, milliseconds(500)) << c.value;
    else
      EXPECT_LT(step, milliseconds(100)) << c.value;
  }
}

}  // namespace
}  // namespace veltrane
