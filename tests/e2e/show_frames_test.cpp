#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "support/program_run.hpp"
#include "support/showtest_frame.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string> software_gl(const XServer& x) {
  return {"MESA_GL_VERSION_OVERRIDE=4.6", "MESA_GLSL_VERSION_OVERRIDE=460",
          "MALLOC_TOP_PAD_=268435456", x.display_setting()};
}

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

std::string shot_name(double seconds) { return "show_" + std::to_string(static_cast<int>(seconds)) + "s.png"; }

// One screenshot of the running show, with the moment it was asked for and
// the moment it was taken, in seconds since the render loop started.
struct Shot {
  double planned;
  double taken;
  fs::path png;
  std::optional<Frame> frame;
};

// The show plays in wall-clock time, so the shots are one run's window at
// moments since "Starting render loop...".
std::vector<Shot> record_show(ProgramRun& run, const fs::path& folder, const std::vector<double>& seconds) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<Shot> shots;
  for (const double t : seconds) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(t));
    Shot shot{t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              folder / shot_name(t), std::nullopt};
    if (run.screenshot(shot.png)) shot.frame = Frame::load(shot.png);
    shots.push_back(std::move(shot));
  }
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

// The frame rate of the software rasteriser on a loaded machine lets the
// shown frame lag the wall clock by seconds, so each shot is checked only
// for what holds over the phase around it: 5 s is before ignition (8 s),
// 20 s in the main burn (8 to 33 s), 60 s over the landing site (from 48 s).
TEST(ShowFrames, SkyMarsAndPlumeAppearWhereAndWhenTheShowPutsThem) {
  XServer x(1920, 1080);
  ProgramRun run(program_path(), asset_root(), software_gl(x));
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  ShotFolder folder;
  const auto shots = record_show(run, folder.path(), {5, 20, 40, 52, 60});
  ASSERT_TRUE(run.send_key("Escape"));
  EXPECT_EQ(run.wait(300s), 0) << run.err();

  std::ostringstream where;
  where << "screenshots in " << folder.path() << ":";
  for (const auto& shot : shots) where << " " << shot.planned << " s taken at " << shot.taken << " s;";
  SCOPED_TRACE(where.str());
  for (const auto& shot : shots) {
    ASSERT_TRUE(shot.frame.has_value()) << shot.png;
    ASSERT_EQ(shot.frame->width(), 1920);
    ASSERT_EQ(shot.frame->height(), 1080);
    EXPECT_GT(shot.frame->share_brighter_than(kSky, 0), 0.1) << "sky at " << shot.planned << " s";
  }
  const Frame& opening = *shots[0].frame;
  const Frame& main_burn = *shots[1].frame;
  const Frame& landing = *shots[4].frame;
  EXPECT_GT(opening.mean_brightness(kMarsAhead), kMarsBrightness);
  EXPECT_GT(main_burn.mean_brightness(kMarsAhead), kMarsBrightness);
  EXPECT_GT(landing.mean_brightness(kSurfaceBelowPad), kMarsBrightness);

  EXPECT_LT(opening.share_brighter_than(kPlumeBehindNozzle, kParticleLevel), 0.08)
      << "particles before ignition";
  EXPECT_GT(main_burn.share_brighter_than(kPlumeBehindNozzle, kParticleLevel), 0.15)
      << "no particles in the main burn";
  EXPECT_GT(main_burn.mean_brightness(kPlumeBehindNozzle), opening.mean_brightness(kPlumeBehindNozzle) + 20.0);
}

// A build of the demo whose "ssao occlusion" fragment shader compiles but
// cannot link reports the whole chain, down to the driver's log.
TEST(ShowFrames, UnlinkableShaderReportsTheChainDownToTheDriversLog) {
  XServer x(640, 480);
  ProgramRun run(VELTRANE_BROKEN_SHADER_DEMO_PATH, asset_root(), software_gl(x));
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
