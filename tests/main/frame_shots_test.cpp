#include "main/frame_shots.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/temp_file.hpp"
#include "support/working_directory.hpp"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

TEST(FrameShots, MomentsAreAscendingSecondsOrNoneAtAll) {
  EXPECT_EQ(parse_moments("1,14,56"), (std::vector<double>{1, 14, 56}));
  EXPECT_EQ(parse_moments("56,0.5,14"), (std::vector<double>{0.5, 14, 56}));
  for (const std::string bad : {"", "1,,2", "a", "1,b", "-1", "3,nan", "2 ", "2,", ",2", "2,inf", "+2", "2, 3"})
    EXPECT_TRUE(parse_moments(bad).empty()) << bad;
}

// The warnings of the frame shots' logger.
std::vector<std::string> shot_warnings(const testing::LogCapture& log) {
  std::vector<std::string> warnings;
  for (const auto& line : log.lines())
    if (line.logger == "veltrane::main::frame_shots" && line.level == spdlog::level::warn)
      warnings.push_back(line.message);
  return warnings;
}

// The shots folder and the working directory, each empty at first; a frame
// drawn at 3 s of show time, 4x4 pixels of the test window's back buffer.
class FrameShotsTaken : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    fs::create_directories(folder);
    fs::create_directories(working);
  }
  void draw_frame(FrameShots& shots) { shots.after_draw(Duration{3, 0}, 4, 4); }

  const fs::path folder = testing::test_temp_path("shots");
  const fs::path working = testing::test_temp_path("working");
};

struct SettingsCase {
  const char* label;
  const char* moments;  // null: not set
  bool folder_set;
  bool folder_empty;
  bool saved;
  std::string warning;  // the one warning, or none
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.label; }

class ShotSettings : public FrameShotsTaken, public ::testing::WithParamInterface<SettingsCase> {};

// A setting that cannot be used saves nothing anywhere, the working directory
// included, and says so once; a missing one saves nothing in silence.
TEST_P(ShotSettings, SaveFramesOnlyWhenBothAreUsable) {
  const SettingsCase& c = GetParam();
  const testing::WorkingDirectory in_working(working);
  const testing::LogCapture log;
  const std::string folder_text = c.folder_empty ? "" : folder.string();
  FrameShots shots = FrameShots::from_settings(c.moments, c.folder_set ? folder_text.c_str() : nullptr);
  draw_frame(shots);
  using Names = std::set<std::string>;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(testing::folder_entries(working), Names());
  EXPECT_EQ(testing::folder_entries(folder), c.saved ? Names({"shot_0.png", "shots.txt"}) : Names());
  EXPECT_EQ(shot_warnings(log), c.warning.empty() ? Lines() : Lines({c.warning}));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ShotSettings,
    ::testing::Values(
        SettingsCase{"both_usable", "1,5", true, false, true, ""},
        SettingsCase{"list_unset", nullptr, true, false, false, ""},
        SettingsCase{"folder_unset", "1,5", false, false, false, ""},
        SettingsCase{"folder_empty", "1,5", true, true, false,
                     "No frame shots: VELTRANE_SHOTS_DIR is empty; it names the folder to save them in"},
        SettingsCase{"list_with_empty_end", "1,", true, false, false,
                     "No frame shots: VELTRANE_SHOTS \"1,\" is not a list of seconds from 0 on, such as \"2,14,50\""},
        SettingsCase{"list_with_infinity", "1,inf", true, false, false,
                     "No frame shots: VELTRANE_SHOTS \"1,inf\" is not a list of seconds from 0 on, such as \"2,14,50\""}),
    [](const auto& info) { return std::string(info.param.label); });

struct IndexFault {
  const char* label;
  // Makes shots.txt in the folder one that no process can append to, root's
  // included (file modes do not stop root).
  void (*make)(const fs::path& index);
};

void PrintTo(const IndexFault& c, std::ostream* out) { *out << c.label; }

class UnwritableIndex : public FrameShotsTaken, public ::testing::WithParamInterface<IndexFault> {};

// The shot itself is saved; the line of shots.txt that cannot be written is
// warned of as an unwritable shot is.
TEST_P(UnwritableIndex, IsWarnedOfAndTheShotIsStillSaved) {
  const fs::path index = folder / "shots.txt";
  GetParam().make(index);
  {
    std::ofstream probe(index, std::ios::app);
    probe << "probe\n";
    probe.close();
    ASSERT_FALSE(probe) << "this process can append to " << index << ": the fault is not there";
  }
  const testing::LogCapture log;
  FrameShots shots(folder, {1.0});
  draw_frame(shots);
  EXPECT_TRUE(fs::is_regular_file(folder / "shot_0.png"));
  EXPECT_EQ(shot_warnings(log),
            std::vector<std::string>{"Could not write the frame shot shot_0.png to " + index.string()});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableIndex,
    ::testing::Values(IndexFault{"a_folder", [](const fs::path& index) { fs::create_directory(index); }},
                      IndexFault{"a_full_device",
                                 [](const fs::path& index) { fs::create_symlink("/dev/full", index); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane
