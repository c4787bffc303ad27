// The load checker's command line: a file to check, a server's limits, or a
// usage error that names the argument, its value and what is accepted.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "load_check/command_line.hpp"
#include "support/program_run.hpp"

namespace veltrane::testing::hostile {
namespace {

using namespace std::chrono_literals;
using tools::LoadCheckCommand;
using Kind = LoadCheckCommand::Kind;

// The arguments exclude the program's own name. The error is empty for every case that parses, and
// also for usage errors that have no message of their own, such as a missing argument.
struct CommandCase {
  const char* label;
  std::vector<std::string> arguments;
  Kind kind;
  std::string error;  // for a usage error
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.label; }

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

// Kind and error are checked together, so a usage case with an empty error also shows that no
// message is produced for it.
TEST_P(CommandLine, IsReadWholeOrRefusedWithWhatIsAccepted) {
  const CommandCase& c = GetParam();
  const LoadCheckCommand command = tools::parse_command_line(c.arguments);
  EXPECT_EQ(command.kind, c.kind);
  EXPECT_EQ(command.error, c.error);
}

// 2147483647 is the largest 32-bit int, which is what poll's millisecond timeout takes; zero is
// refused. 17592186044415 is 2^44 - 1 MiB, the most whose bytes, shifted left by 20, still fit in
// 64 bits; 2^44 would overflow. Each message starts by closing the quote around the value.
const std::string TIME_RANGE = "\" is not a whole number of milliseconds from 1 to 2147483647";
const std::string SPACE_RANGE = "\" is not a whole number of MiB from 0 (no limit) to 17592186044415";

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        CommandCase{"file", {"scene.glb"}, Kind::CheckFile, ""},
        CommandCase{"serve", {"--serve", "60000", "4096", "warm.glb"}, Kind::Serve, ""},
        CommandCase{"serve_widest_limits", {"--serve", "2147483647", "17592186044415"}, Kind::Serve, ""},
        CommandCase{"help", {"--help"}, Kind::Help, ""},
        CommandCase{"nothing", {}, Kind::Usage, ""},
        CommandCase{"two_files", {"a.glb", "b.glb"}, Kind::Usage, ""},
        CommandCase{"serve_without_limits", {"--serve"}, Kind::Usage, ""},
        CommandCase{"serve_with_one_limit", {"--serve", "1000"}, Kind::Usage, ""},
        CommandCase{"unknown_option", {"--verbose"}, Kind::Usage, "unknown option \"--verbose\""},
        CommandCase{"time_not_a_number", {"--serve", "abc", "0"}, Kind::Usage, "TIME_LIMIT_MS \"abc" + TIME_RANGE},
        CommandCase{"time_with_trailing_letter", {"--serve", "1000x", "0"}, Kind::Usage,
                    "TIME_LIMIT_MS \"1000x" + TIME_RANGE},
        CommandCase{"time_beyond_64_bits", {"--serve", "99999999999999999999", "0"}, Kind::Usage,
                    "TIME_LIMIT_MS \"99999999999999999999" + TIME_RANGE},
        CommandCase{"time_beyond_a_poll_timeout", {"--serve", "2147483648", "0"}, Kind::Usage,
                    "TIME_LIMIT_MS \"2147483648" + TIME_RANGE},
        CommandCase{"time_zero", {"--serve", "0", "0"}, Kind::Usage, "TIME_LIMIT_MS \"0" + TIME_RANGE},
        CommandCase{"space_not_a_number", {"--serve", "1000", "abc"}, Kind::Usage,
                    "ADDRESS_SPACE_MB \"abc" + SPACE_RANGE},
        CommandCase{"space_negative", {"--serve", "1000", "-1"}, Kind::Usage, "ADDRESS_SPACE_MB \"-1" + SPACE_RANGE},
        CommandCase{"space_beyond_64_bit_bytes", {"--serve", "1000", "17592186044416"}, Kind::Usage,
                    "ADDRESS_SPACE_MB \"17592186044416" + SPACE_RANGE}),
    [](const auto& info) { return std::string(info.param.label); });

// What a served check is bounded by is what the command line says.
TEST(ServeCommand, TakesItsLimitsAndWarmUpFiles) {
  // 4096 MiB becomes 4096 << 20 = 4294967296 bytes; the files after the two limits become the
  // warm-up list, in order.
  const LoadCheckCommand command = tools::parse_command_line({"--serve", "1500", "4096", "a.glb", "b.gltf"});
  ASSERT_EQ(command.kind, Kind::Serve) << command.error;
  EXPECT_EQ(command.limits.time, 1500ms);
  EXPECT_EQ(command.limits.address_space_bytes, std::size_t{4096} << 20);
  EXPECT_EQ(command.warm_up, (std::vector<std::string>{"a.glb", "b.gltf"}));
}

// The exit status, and all of each stream compared whole, so any extra output fails.
struct RunCase {
  const char* label;
  std::vector<std::string> arguments;
  int status;
  std::string out, err;  // all the run writes to each stream
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.label; }

class LoadCheckRun : public ::testing::TestWithParam<RunCase> {};

// The usage text as printed, with its newline.
const std::string USAGE = std::string(tools::LOAD_CHECK_USAGE) + "\n";

// The program itself: a usage error ends it with status 2 before it opens a
// context, the help with 0.
TEST_P(LoadCheckRun, EndsAsItsUsageSays) {
  const RunCase& c = GetParam();
  // The built load_check runs with the case's arguments. A usage error writes "load_check: ", then
  // the same message parse_command_line returns, then the usage to stderr, and nothing to stdout.
  ProgramRun run(VELTRANE_LOAD_CHECK_PATH, ".", {}, c.arguments);
  EXPECT_EQ(run.wait(60s), c.status) << run.out() << run.err();
  EXPECT_EQ(run.out(), c.out);
  EXPECT_EQ(run.err(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LoadCheckRun,
    ::testing::Values(RunCase{"help", {"--help"}, 0, USAGE, ""},
                      RunCase{"time_not_a_number", {"--serve", "abc", "0"}, 2, "",
                              "load_check: TIME_LIMIT_MS \"abc" + TIME_RANGE + "\n" + USAGE},
                      RunCase{"space_negative", {"--serve", "1000", "-1"}, 2, "",
                              "load_check: ADDRESS_SPACE_MB \"-1" + SPACE_RANGE + "\n" + USAGE}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane::testing::hostile
