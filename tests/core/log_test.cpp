/*
 * Tests the logging layout with LogCapture: a timestamp and level on every line, plus the thread
 * number and logger name at debug and trace. It also checks that trace lines are dropped before
 * their arguments are formatted, that trace lines carry their source location once enabled, that a
 * second install is refused, and that fatal carries its message.
 */
#include "core/log.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "core/fatal.hpp"
#include "support/log_capture.hpp"

namespace {
// Every formatting of a Probe increments this counter, so the count shows whether a log call
// formatted its arguments.
int formatted_probes = 0;
struct Probe {};
}  // namespace

template <>
struct fmt::formatter<Probe> : fmt::formatter<int> {
  auto format(Probe, fmt::format_context& ctx) const {
    return fmt::formatter<int>::format(++formatted_probes, ctx);
  }
};

namespace veltrane {
namespace {

// Date, time with milliseconds and a signed four-digit UTC offset, all in brackets.
const std::string STAMP = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}[+-]\d{4}\] )";

TEST(LogLayout, EachLevelHasItsOwnLayout) {
  testing::LogCapture capture;
  auto logger = logging::get("veltrane::render::pipeline");
  // Error, warn and info lines show only the level and message. Debug lines add a thread number
  // and the logger name.
  VLOG_ERROR(logger, "an error {}", 1);
  VLOG_WARN(logger, "a warning");
  VLOG_INFO(logger, "some info");
  VLOG_DEBUG(logger, "some debug");
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(std::regex_match(lines[0].text, std::regex(STAMP + R"(\[ERROR\] an error 1)")))
      << lines[0].text;
  EXPECT_TRUE(std::regex_match(lines[1].text, std::regex(STAMP + R"(\[WARN\] a warning)")))
      << lines[1].text;
  EXPECT_TRUE(std::regex_match(lines[2].text, std::regex(STAMP + R"(\[INFO\] some info)")))
      << lines[2].text;
  EXPECT_TRUE(std::regex_match(
      lines[3].text, std::regex(STAMP + R"(\[DEBUG\] \(1\) veltrane::render::pipeline: some debug)")))
      << lines[3].text;
}

TEST(LogLayout, TraceIsFilteredBeforeFormatting) {
  testing::LogCapture capture;
  auto logger = logging::get("veltrane::buffer::buffer_object");
  formatted_probes = 0;
  // Trace is below this logger's level, so the Probe must not even be formatted.
  VLOG_TRACE(logger, "never {}", Probe{});
  EXPECT_EQ(formatted_probes, 0);
  EXPECT_TRUE(capture.lines().empty());
  VLOG_DEBUG(logger, "once {}", Probe{});
  EXPECT_EQ(formatted_probes, 1);
}

TEST(LogLayout, TraceLinesCarryTheSourceLocationWhenEnabled) {
  testing::LogCapture capture;
  auto logger = logging::get("veltrane::test_trace");
  {
    // Raises this logger to trace only until the block ends.
    const testing::LogLevel traced({"veltrane::test_trace"}, spdlog::level::trace);
    VLOG_TRACE(logger, "traced");
  }
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      lines[0].text,
      std::regex(STAMP + R"(\[TRACE\] \(1\) veltrane::test_trace: \[tests/core/log_test\.cpp:\d+\] traced)")))
      << lines[0].text;
}

TEST(LogLayout, OtherThreadsGetTheirOwnNumber) {
  logging::install();
  testing::LogCapture capture;
  auto logger = logging::get("veltrane");
  std::thread([&] { VLOG_DEBUG(logger, "from a worker"); }).join();
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_search(lines[0].text, std::regex(R"(\[DEBUG\] \((\d+)\) veltrane: )")));
  EXPECT_EQ(lines[0].text.find("(1)"), std::string::npos);
}

TEST(LogInstall, SecondInstallIsRefusedQuietly) {
  logging::install();
  // The first install may already have run in this process; either way, the second call returns
  // false.
  EXPECT_FALSE(logging::install());
}

TEST(FatalStop, CarriesItsMessage) {
  try {
    fatal("Failed to create GLFW window.");
    FAIL();
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message(), "Failed to create GLFW window.");
  }
}

}  // namespace
}  // namespace veltrane
