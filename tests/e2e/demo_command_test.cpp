// The demo command of the README (scripts/run-demo.sh) without a display:
// it reads its settings before it builds or starts anything, and plays the
// show headless for the length it is given, taking its screenshots in time
// order.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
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

const fs::path kSourceDir = VELTRANE_SOURCE_DIR;

// The script run as from a terminal without a display, and without the
// sanitizer runtime that a sanitizer build preloads for the driver.
std::vector<std::string> headless(const fs::path& script) {
  return {"-u", "DISPLAY", "-u", "LD_PRELOAD", "bash", script.string()};
}

struct RefusedSetting {
  const char* label;
  std::string setting;  // "NAME=value"
  std::string message;
};

void PrintTo(const RefusedSetting& c, std::ostream* out) { *out << c.label; }

class RefusedDemoSettings : public ::testing::TestWithParam<RefusedSetting> {};

// The script runs from a copy of the scripts beside the one header they read
// (the show's length): had it gone on to install or build, it would have
// made a build folder there; had it played the show, a screenshot folder.
TEST_P(RefusedDemoSettings, StopTheCommandWithStatusTwoBeforeAnythingIsBuilt) {
  const fs::path root = test_temp_path("demo_command");
  fs::create_directories(root / "src/core");
  fs::copy(kSourceDir / "scripts", root / "scripts", fs::copy_options::recursive);
  fs::copy_file(kSourceDir / "src/core/show_timeline.hpp", root / "src/core/show_timeline.hpp");

  ProgramRun run("/usr/bin/env", root, {GetParam().setting}, headless(root / "scripts/run-demo.sh"));
  EXPECT_EQ(run.wait(60s), 2) << run.out() << run.err();
  EXPECT_EQ(run.err(), "run-demo.sh: " + GetParam().message + "\n");
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(folder_entries(root), (std::set<std::string>{"scripts", "src"}));
}

const std::string kShowSecondsWanted =
    "is not a whole number of seconds from 1 to 999999999 (unset or empty: the show's own 65 s)";
const std::string kShotTimesWanted =
    "is not a list of whole seconds from 0 up parted by blanks (unset or empty: \"5 20 40 52 60\")";

INSTANTIATE_TEST_SUITE_P(
    DemoCommand, RefusedDemoSettings,
    ::testing::Values(
        RefusedSetting{"show_of_no_seconds", "SHOW_SECONDS=0", "SHOW_SECONDS \"0\" " + kShowSecondsWanted},
        RefusedSetting{"show_of_negative_seconds", "SHOW_SECONDS=-5", "SHOW_SECONDS \"-5\" " + kShowSecondsWanted},
        RefusedSetting{"show_of_a_word", "SHOW_SECONDS=abc", "SHOW_SECONDS \"abc\" " + kShowSecondsWanted},
        RefusedSetting{"show_of_a_fraction", "SHOW_SECONDS=2.5", "SHOW_SECONDS \"2.5\" " + kShowSecondsWanted},
        RefusedSetting{"show_beyond_the_longest", "SHOW_SECONDS=1000000000",
                       "SHOW_SECONDS \"1000000000\" " + kShowSecondsWanted},
        RefusedSetting{"shot_time_of_a_word", "SHOT_TIMES=5 x", "SHOT_TIMES \"5 x\" " + kShotTimesWanted},
        RefusedSetting{"shot_time_of_a_fraction", "SHOT_TIMES=2.5", "SHOT_TIMES \"2.5\" " + kShotTimesWanted},
        RefusedSetting{"shot_time_negative", "SHOT_TIMES=-1", "SHOT_TIMES \"-1\" " + kShotTimesWanted},
        RefusedSetting{"shot_times_of_blanks_alone", "SHOT_TIMES= ", "SHOT_TIMES \" \" " + kShotTimesWanted},
        RefusedSetting{"shot_time_of_a_pattern", "SHOT_TIMES=*", "SHOT_TIMES \"*\" " + kShotTimesWanted}),
    [](const auto& info) { return std::string(info.param.label); });

// The screenshots folder of the source tree, where the command saves its
// shots, as it was before the test: the shots of these names that were there
// are put back, and the folder goes when the test made it.
class ScreenshotsKept {
 public:
  ScreenshotsKept(fs::path folder, const std::vector<std::string>& names)
      : folder_(std::move(folder)), saved_(test_temp_path("screenshots_kept")), existed_(fs::exists(folder_)) {
    fs::create_directories(saved_);
    for (const auto& name : names) {
      names_.push_back(name);
      if (fs::exists(folder_ / name)) move(folder_ / name, saved_ / name);
    }
  }
  ~ScreenshotsKept() {
    std::error_code ignored;
    for (const auto& name : names_) {
      fs::remove(folder_ / name, ignored);
      if (fs::exists(saved_ / name)) move(saved_ / name, folder_ / name);
    }
    if (!existed_) fs::remove(folder_, ignored);
  }
  ScreenshotsKept(const ScreenshotsKept&) = delete;
  ScreenshotsKept& operator=(const ScreenshotsKept&) = delete;

 private:
  // The temporary folder may be on another file system than the tree.
  static void move(const fs::path& from, const fs::path& to) {
    std::error_code ignored;
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ignored)) fs::remove(from, ignored);
  }

  fs::path folder_;
  fs::path saved_;
  bool existed_;
  std::vector<std::string> names_;
};

double seconds_between(std::chrono::system_clock::time_point from, const fs::path& file) {
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(file));
  return std::chrono::duration<double>(written - from).count();
}

// A show of 4 s with the shot times written out of order and one past its
// end: the shots at 1 and 3 s are taken in that order, at their times, and
// the show ends at 4 s, long before the time left out. The command builds
// the demo into build-demo/ of the source tree first, as it does for a user.
TEST(DemoCommand, PlaysAShortShowHeadlessWithItsShotsInTimeOrder) {
  const fs::path shots = kSourceDir / "screenshots";
  const ScreenshotsKept kept(shots, {"show-01s.png", "show-03s.png", "show-30s.png"});

  ProgramRun run("/usr/bin/env", kSourceDir, {"SHOW_SECONDS=4", "SHOT_TIMES=3 1 30"},
                 headless(kSourceDir / "scripts/run-demo.sh"));
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 540s)) << run.out() << run.err();
  const auto started = std::chrono::system_clock::now();
  ASSERT_EQ(run.wait(120s), 0) << run.out() << run.err();
  const double played = std::chrono::duration<double>(std::chrono::system_clock::now() - started).count();

  EXPECT_NE(run.err().find("run-demo.sh: no shot at 30 s of SHOT_TIMES, past the show's end at 4 s\n"),
            std::string::npos)
      << run.err();
  EXPECT_NE(run.out().find("Screenshots in " + shots.string()), std::string::npos) << run.out();
  // It played the 4 s and ended without waiting for the 30 s left out.
  EXPECT_GE(played, 3.0);
  EXPECT_LT(played, 25.0);

  EXPECT_FALSE(fs::exists(shots / "show-30s.png"));
  ASSERT_TRUE(fs::exists(shots / "show-01s.png"));
  ASSERT_TRUE(fs::exists(shots / "show-03s.png"));
  for (const char* name : {"show-01s.png", "show-03s.png"}) {
    int width = 0, height = 0, channels = 0;
    EXPECT_TRUE(stbi_info((shots / name).c_str(), &width, &height, &channels)) << name;
    EXPECT_EQ(width, 1920) << name;
    EXPECT_EQ(height, 1080) << name;
  }
  const double first = seconds_between(started, shots / "show-01s.png");
  const double second = seconds_between(started, shots / "show-03s.png");
  EXPECT_GE(first, 0.5);
  EXPECT_GE(second, 2.5);
  EXPECT_LT(first, second);
}

}  // namespace
}  // namespace veltrane::testing
