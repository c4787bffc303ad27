/*
 * Tests reject and FatalStop. reject logs its message once at error level on the given logger,
 * writes a report to the error stream, and throws a FatalStop carrying the same message.
 * refusal_of captures stderr around its body and keeps the stop's message. That message stays
 * empty if no stop is thrown.
 */
#include "core/fatal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/log.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

// The stop's message and what the stop wrote to the error stream.
struct Refusal {
  std::optional<std::string> message;
  std::string report;
};

template <class Body>
Refusal refusal_of(Body&& body) {
  Refusal refusal;
  ::testing::internal::CaptureStderr();
  try {
    body();
  } catch (const FatalStop& stop) {
    refusal.message = stop.message();
  }
  refusal.report = ::testing::internal::GetCapturedStderr();
  return refusal;
}

TEST(Reject, LogsTheMessageOnceAtErrorOnItsLoggerThenStopsWithIt) {
  const testing::LogCapture log;
  const auto logger = logging::get("veltrane::test_reject");
  // Braces are part of the text, not a format to fill.
  const std::string message = "Accessor {} of node 3 does not exist";
  // The message is passed through unformatted, so "{}" appears verbatim in both the stop and the
  // log line.
  const Refusal refusal = refusal_of([&] { reject(*logger, message); });
  EXPECT_EQ(refusal.message, message);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, spdlog::level::err);
  EXPECT_EQ(lines[0].logger, "veltrane::test_reject");
  EXPECT_EQ(lines[0].message, message);
}

TEST(Reject, TheReportNamesThePlaceThatRefused) {
  const auto logger = logging::get("veltrane::test_reject");
  const Refusal refusal = refusal_of([&] { reject(*logger, "Sampler 9 of texture 0 does not exist"); });
  // The report quotes the message and ends with this test file's path followed by the line of the
  // call.
  EXPECT_NE(refusal.report.find("stopped at 'Sampler 9 of texture 0 does not exist', tests/core/fatal_test.cpp:"),
            std::string::npos)
      << refusal.report;
}

}  // namespace
}  // namespace veltrane
