/*
 * Tests how an Error records a chain of messages and prints it as a report. The outermost message
 * comes first, then "Caused by:" with the causes from the next one inward. A single cause is
 * indented and unnumbered. Several causes are numbered from 0, with the numbers right-aligned so
 * the colons line up, as in the 10 and 11 entries. A message spanning several lines has its later
 * lines indented to start under its own text.
 */
#include "core/error.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// Builds an error from the innermost message, then wraps each later message around it as context.
// The list must not be empty, because the first element is read unconditionally.
Error chain_of(std::initializer_list<const char*> innermost_first) {
  auto it = innermost_first.begin();
  Error error(*it++);
  for (; it != innermost_first.end(); ++it) error.context(*it);
  return error;
}

struct ReportCase {
  const char* name;
  Error error;
  const char* report;
};

class ErrorReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReport, PrintsTheChainOutermostFirst) {
  EXPECT_EQ(GetParam().error.report(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ErrorReport,
    ::testing::Values(
        ReportCase{"no_cause", chain_of({"failed to run app"}), "failed to run app"},
        ReportCase{"one_cause", chain_of({"inner", "failed to run app"}),
                   "failed to run app\n\nCaused by:\n    inner"},
        ReportCase{"two_causes", chain_of({"inner", "middle", "failed to run app"}),
                   "failed to run app\n\nCaused by:\n    0: middle\n    1: inner"},
        ReportCase{"many_causes",
                   chain_of({"c11", "c10", "c9", "c8", "c7", "c6", "c5", "c4", "c3", "c2", "c1",
                             "c0", "top"}),
                   "top\n\nCaused by:\n    0: c0\n    1: c1\n    2: c2\n    3: c3\n    4: c4\n"
                   "    5: c5\n    6: c6\n    7: c7\n    8: c8\n    9: c9\n   10: c10\n   11: c11"},
        ReportCase{"multi_line_numbered",
                   chain_of({"0:1: error\n0:2: error two", "failed to link", "top"}),
                   "top\n\nCaused by:\n    0: failed to link\n    1: 0:1: error\n       0:2: error two"},
        ReportCase{"multi_line_single", chain_of({"line one\nline two", "top"}),
                   "top\n\nCaused by:\n    line one\n    line two"}),
    [](const auto& info) { return std::string(info.param.name); });

Result<int> failing() { return fail("inner failure"); }

Result<int> adds_context() {
  // On failure the macro returns at once, adding this context, so `value + 1` never runs. The
  // chain then holds exactly two entries.
  const int value = VEL_TRY_CTX(failing(), "failed to do the outer thing");
  return value + 1;
}

TEST(ErrorChain, TryAddsOneContextPerCaller) {
  const auto result = adds_context();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().chain(),
            (std::vector<std::string>{"inner failure", "failed to do the outer thing"}));
}

TEST(ErrorChain, WithContextLeavesSuccessAlone) {
  auto ok = with_context(Result<int>(5), "unused");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 5);
}

}  // namespace
}  // namespace veltrane
