#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct RefusedSetting {
  const char* label;
  // "NAME=value" settings; "{shots}" in a value stands for the shots folder.
  std::vector<std::string> settings;
  std::string warning;
};

void PrintTo(const RefusedSetting& c, std::ostream* out) { *out << c.label; }

class RefusedSettings : public ::testing::TestWithParam<RefusedSetting> {};

// A setting the program cannot use is named in a warning and left aside: the
// show plays on, answers Escape and saves no frame, neither in the shots
// folder nor in its working directory.
TEST_P(RefusedSettings, AreWarnedOfAndTheShowGoesOnWithoutThem) {
  const fs::path working = test_temp_path("working");
  const fs::path shots = test_temp_path("shots");
  fs::create_directories(working);
  fs::create_directories(shots);
  fs::create_directory_symlink(asset_root() / "res", working / "res");
  XServer x(1920, 1080);
  auto env = software_gl(x.display_setting());
  for (std::string setting : GetParam().settings) {
    if (const auto at = setting.find("{shots}"); at != std::string::npos) setting.replace(at, 7, shots.string());
    env.push_back(setting);
  }
  ProgramRun run(program_path(), working, env);
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  EXPECT_NE(run.out().find(GetParam().warning), std::string::npos) << run.out();
  ASSERT_TRUE(run.send_key("Escape"));
  EXPECT_EQ(run.wait(300s), 0) << "no exit after Escape\n" << run.out() << run.err();
  EXPECT_EQ(folder_entries(working), std::set<std::string>{"res"});
  EXPECT_EQ(folder_entries(shots), std::set<std::string>{});
}

// A frame drawn at any show time reaches the moment 0: the frame in which
// Escape is handled still draws, so a usable list would have saved it.
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettings,
    ::testing::Values(
        RefusedSetting{"frame_time_beyond_two_seconds",
                       {"VELTRANE_FRAME_TIME=1e10"},
                       "VELTRANE_FRAME_TIME \"1e10\" is not a number of seconds from 1e-9 to 2: the show follows the clock"},
        RefusedSetting{"shots_list_with_infinity",
                       {"VELTRANE_FRAME_TIME=2", "VELTRANE_SHOTS=0,inf", "VELTRANE_SHOTS_DIR={shots}"},
                       "No frame shots: VELTRANE_SHOTS \"0,inf\" is not a list of seconds from 0 on"},
        RefusedSetting{"shots_folder_empty",
                       {"VELTRANE_FRAME_TIME=2", "VELTRANE_SHOTS=0", "VELTRANE_SHOTS_DIR="},
                       "No frame shots: VELTRANE_SHOTS_DIR is empty"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane::testing
