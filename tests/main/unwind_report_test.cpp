/*
 * Checks the report unwind_error builds from an exception pointer: a fixed "catch unwind failed"
 * heading, then under "Caused by:" the exception's text with each line indented by four spaces.
 * Standard exceptions give their what() text. A FatalStop without text, a plain struct and an int
 * all give the same unknown payload line.
 */
#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "core/fatal.hpp"
#include "main/run.hpp"

namespace veltrane {
namespace {

struct NotAStandardException {};

struct UnwindCase {
  const char* name;
  std::exception_ptr (*raise)();
  const char* report;
};

template <class Exception>
std::exception_ptr pointer_to(Exception exception) {
  return std::make_exception_ptr(std::move(exception));
}

class UnwindReport : public ::testing::TestWithParam<UnwindCase> {};

TEST_P(UnwindReport, NamesWhatEndedTheRunBelowCatchUnwindFailed) {
  // The raise function is called per test, so each case gets its own exception object.
  EXPECT_EQ(unwind_error(GetParam().raise()).report(), GetParam().report);
}

// The density fill allocates 64 MiB and the scene import sizes vectors from
// the file: what the standard library says is the only clue to those ends.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, UnwindReport,
    ::testing::Values(
        UnwindCase{"fatal_stop", [] { return pointer_to(FatalStop("invalid texture target")); },
                   "catch unwind failed\n\nCaused by:\n    invalid texture target"},
        UnwindCase{"fatal_stop_without_text", [] { return pointer_to(FatalStop(std::nullopt)); },
                   "catch unwind failed\n\nCaused by:\n    Sorry, unknown payload type"},
        UnwindCase{"bad_alloc", [] { return pointer_to(std::bad_alloc()); },
                   "catch unwind failed\n\nCaused by:\n    std::bad_alloc"},
        UnwindCase{"length_error", [] { return pointer_to(std::length_error("vector::reserve")); },
                   "catch unwind failed\n\nCaused by:\n    vector::reserve"},
        UnwindCase{"runtime_error_of_two_lines",
                   [] { return pointer_to(std::runtime_error("first line\nsecond line")); },
                   "catch unwind failed\n\nCaused by:\n    first line\n    second line"},
        UnwindCase{"not_a_standard_exception", [] { return pointer_to(NotAStandardException{}); },
                   "catch unwind failed\n\nCaused by:\n    Sorry, unknown payload type"},
        UnwindCase{"integer", [] { return pointer_to(42); },
                   "catch unwind failed\n\nCaused by:\n    Sorry, unknown payload type"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
