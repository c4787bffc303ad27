/*
 * Tests ShowClock, which either reads the monotonic clock or, given a fixed frame time, moves on
 * by exactly that much per reading. It also tests parse_frame_time, which turns the
 * VELTRANE_FRAME_TIME text into whole nanoseconds between one nanosecond and two seconds. The
 * environment test sets the variable for real, so a guard restores it afterwards for later tests
 * in the same process.
 */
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
    // Remembers whether the variable was set at all, so an unset one is unset again rather than
    // set to an empty string.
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
  // The first reading is the start; each later one is 250 ms past the one before.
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
  // Only plain decimal or exponent forms of a positive number are accepted; a unit suffix, a sign,
  // an empty text or infinity falls back to the real clock.
  for (const Case c : {Case{"0.5", true}, Case{"5e-1", true}, Case{"0", false}, Case{"-0.5", false},
                       Case{"half", false}, Case{"0.5s", false}, Case{"", false}, Case{"inf", false}}) {
    ::setenv("VELTRANE_FRAME_TIME", c.value, 1);
    auto clock = ShowClock::from_environment();
    const Instant start = clock();
    // The gap between two readings is 500 ms when the text was accepted, and otherwise the real
    // clock's gap, far under 100 ms.
    const auto step = clock() - start;
    if (c.fixed)
      EXPECT_EQ(step, milliseconds(500)) << c.value;
    else
      EXPECT_LT(step, milliseconds(100)) << c.value;
  }
}

struct FrameTimeCase {
  const char* label;
  const char* text;
  std::optional<std::chrono::nanoseconds> frame_time;
};

void PrintTo(const FrameTimeCase& c, std::ostream* out) { *out << c.label; }

class FrameTimeText : public ::testing::TestWithParam<FrameTimeCase> {};

// A frame time is whole nanoseconds, from one to the two seconds whose fixed
// steps a frame runs in a few seconds of work.
TEST_P(FrameTimeText, GivesWholeNanosecondsFromOneToTwoSecondsOrNone) {
  EXPECT_EQ(parse_frame_time(GetParam().text), GetParam().frame_time) << '"' << GetParam().text << '"';
}

using std::chrono::nanoseconds;

// 0.0166666666 s is 16,666,666.6 ns, which rounds to 16,666,667; 1e10 s is 1e19 ns, past the
// signed 64-bit range of about 9.2e18.
INSTANTIATE_TEST_SUITE_P(
    Texts, FrameTimeText,
    ::testing::Values(FrameTimeCase{"two_seconds", "2", nanoseconds(2'000'000'000)},
                      FrameTimeCase{"two_seconds_with_exponent", "2e0", nanoseconds(2'000'000'000)},
                      FrameTimeCase{"one_nanosecond", "1e-9", nanoseconds(1)},
                      FrameTimeCase{"rounded_to_nanoseconds", "0.0166666666", nanoseconds(16'666'667)},
                      FrameTimeCase{"just_above_two_seconds", "2.000000001", std::nullopt},
                      FrameTimeCase{"a_hundred_thousand_seconds", "1e5", std::nullopt},
                      FrameTimeCase{"a_million_seconds", "1e6", std::nullopt},
                      FrameTimeCase{"beyond_64_bit_nanoseconds", "1e10", std::nullopt},
                      FrameTimeCase{"far_beyond", "1e300", std::nullopt},
                      FrameTimeCase{"below_a_nanosecond", "9e-10", std::nullopt},
                      FrameTimeCase{"zero", "0", std::nullopt}, FrameTimeCase{"plus_sign", "+2", std::nullopt},
                      FrameTimeCase{"leading_blank", " 2", std::nullopt},
                      FrameTimeCase{"hexadecimal", "0x1p1", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane
