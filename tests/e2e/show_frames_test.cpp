#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "core/show_timeline.hpp"
#include "support/program_run.hpp"
#include "support/showtest_frame.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A folder for the run's screenshots, kept when the test fails so that the
// frames can be looked at.
class ShotFolder {
 public:
  ShotFolder()
      : path_(fs::temp_directory_path() /
              ("veltrane-show-frames-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(path_);
  }
  ~ShotFolder() {
    if (!::testing::Test::HasFailure()) fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// One frame the show saved of itself: its file, the show time it drew (the
// time since "Starting render loop..." by the program's own clock) and its
// image.
struct Shot {
  std::string name;
  double show_time;
  std::optional<Frame> frame;
};

// The shots listed in the folder's index so far, without their images: only
// whole lines count, as the program may be writing the next one.
std::vector<Shot> saved_shots(const fs::path& folder) {
  std::ifstream in(folder / "shots.txt");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<Shot> shots;
  std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Shot shot{"", -1.0, std::nullopt};
    fields >> shot.name >> shot.show_time;
    shots.push_back(std::move(shot));
  }
  return shots;
}

// Waits until the program has saved `count` shots, or the time runs out, and
// only then decodes their images: decoding them on every look would take the
// processor from the show.
std::vector<Shot> wait_for_shots(ProgramRun& run, const fs::path& folder, std::size_t count,
                                 std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto shots = saved_shots(folder);
  while (shots.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (!run.running()) break;
    std::this_thread::sleep_for(200ms);
    shots = saved_shots(folder);
  }
  for (Shot& shot : shots) shot.frame = Frame::load(folder / shot.name);
  return shots;
}

// Where the scene puts things at 1920x1080 (the camera's framing of the
// generated scene): sky above everything, Mars to the right of the rocket
// in the opening and the main burn, the exhaust trailing to the left of the
// nozzle in the main burn, Mars' surface across the bottom in the landing.
constexpr FrameRegion kSky{0.30, 0.00, 0.70, 0.12};
constexpr FrameRegion kMarsAhead{0.75, 0.40, 0.86, 0.60};
constexpr FrameRegion kPlumeBehindNozzle{0.12, 0.48, 0.28, 0.60};
constexpr FrameRegion kSurfaceBelowPad{0.38, 0.86, 0.62, 0.97};

// The nebula is faint but never black; Mars is lit; the plume's particles
// are near white at their core.
constexpr double kMarsBrightness = 25.0;
constexpr int kParticleLevel = 200;

// The moments of the show's clock that the test asks a frame of: the
// opening (before IGNITION_TIME), the main burn (up to CUTOFF_TIME) and the
// landing (from LANDING_BURN_TIME the landing site fills the view to the end
// of the show, where it holds).
constexpr std::array<double, 3> kShotTimes{2.0, 14.0, 50.0};

// The VELTRANE_SHOTS setting that asks for them.
std::string shots_setting() {
  std::ostringstream setting;
  setting << "VELTRANE_SHOTS=";
  for (std::size_t i = 0; i < kShotTimes.size(); ++i) setting << (i == 0 ? "" : ",") << kShotTimes[i];
  return setting.str();
}

// The show saves the first frame it draws from each shot time of its own
// clock, with the show time it drew, and every check goes by that time.
// Its clock moves on by two seconds per frame: on a machine slower than the
// simulation's real time (two cores, the sanitizers) a frame would run ever
// more fixed steps, and the next frame would come ever later; and few frames
// keep the run short.
TEST(ShowFrames, SkyMarsAndPlumeAppearWhereAndWhenTheShowPutsThem) {
  ShotFolder folder;
  XServer x(1920, 1080);
  auto env = software_gl(x.display_setting());
  env.push_back("VELTRANE_FRAME_TIME=2");
  env.push_back(shots_setting());
  env.push_back("VELTRANE_SHOTS_DIR=" + folder.path().string());
  ProgramRun run(program_path(), asset_root(), env);
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  const auto shots = wait_for_shots(run, folder.path(), kShotTimes.size(), 450s);
  ASSERT_TRUE(run.send_key("Escape"));
  EXPECT_EQ(run.wait(300s), 0) << run.err();

  std::ostringstream where;
  where << "screenshots in " << folder.path() << ":";
  for (const Shot& shot : shots) where << " " << shot.name << " drawn at " << shot.show_time << " s;";
  SCOPED_TRACE(where.str());
  ASSERT_EQ(shots.size(), kShotTimes.size()) << run.out() << run.err();
  for (const Shot& shot : shots) {
    ASSERT_TRUE(shot.frame.has_value()) << shot.name;
    ASSERT_EQ(shot.frame->width(), 1920);
    ASSERT_EQ(shot.frame->height(), 1080);
    EXPECT_GT(shot.frame->share_brighter_than(kSky, 0), 0.1) << "sky in " << shot.name;
  }
  const Shot& opening = shots[0];
  const Shot& main_burn = shots[1];
  const Shot& landing = shots[2];
  for (std::size_t i = 0; i < kShotTimes.size(); ++i)
    EXPECT_GE(shots[i].show_time, kShotTimes[i]) << shots[i].name;
  ASSERT_LT(opening.show_time, IGNITION_TIME) << "no frame drawn between 2 s and the ignition";
  ASSERT_LT(main_burn.show_time, CUTOFF_TIME) << "no frame drawn between 14 s and the end of the main burn";
  ASSERT_GE(landing.show_time, LANDING_BURN_TIME);
  const Frame& first = *opening.frame;
  const Frame& burning = *main_burn.frame;
  EXPECT_GT(first.mean_brightness(kMarsAhead), kMarsBrightness);
  EXPECT_GT(burning.mean_brightness(kMarsAhead), kMarsBrightness);
  EXPECT_GT(landing.frame->mean_brightness(kSurfaceBelowPad), kMarsBrightness);

  EXPECT_LT(first.share_brighter_than(kPlumeBehindNozzle, kParticleLevel), 0.08) << "particles before ignition";
  EXPECT_GT(burning.share_brighter_than(kPlumeBehindNozzle, kParticleLevel), 0.15) << "no particles in the main burn";
  EXPECT_GT(burning.mean_brightness(kPlumeBehindNozzle), first.mean_brightness(kPlumeBehindNozzle) + 20.0);
}

// A build of the demo whose "ssao occlusion" fragment shader compiles but
// cannot link reports the whole chain, down to the driver's log.
TEST(ShowFrames, UnlinkableShaderReportsTheChainDownToTheDriversLog) {
  XServer x(640, 480);
  ProgramRun run(VELTRANE_BROKEN_SHADER_DEMO_PATH, asset_root(), software_gl(x.display_setting()));
  ASSERT_EQ(run.wait(300s), 1) << run.out() << run.err();
  const auto err = run.err();
  EXPECT_NE(err.find("Error: failed to run app\n"
                     "\n"
                     "Caused by:\n"
                     "    0: failed to set up ssao occlusion pass\n"
                     "    1: failed to setup ssao occlusion shader\n"
                     "    2: failed to create ssao occlusion shader program\n"
                     "    3: failed to link shader program\n"
                     "    4: "),
            std::string::npos)
      << err;
  // The driver names the function that no stage defines.
  const auto log = err.substr(std::min(err.find("    4: "), err.size()));
  EXPECT_NE(log.find("occlusion_without_body"), std::string::npos) << err;
  EXPECT_NE(run.out().find("Setting up rendering pipeline"), std::string::npos) << run.out();
  EXPECT_EQ(run.out().find("Starting render loop..."), std::string::npos) << run.out();
}

}  // namespace
}  // namespace veltrane::testing
