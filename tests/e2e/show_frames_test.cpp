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

// One screenshot of the running show: its name (with the moment it waited
// for) and the moment it was taken, in seconds since "Starting render loop...".
struct Shot {
  std::string name;
  double taken;
  std::optional<Frame> frame;
};

// Takes screenshots of one run. The show plays in wall-clock time and the
// software rasteriser may take seconds for a frame, so the frame on screen at
// a moment may have been begun well before it. Any frame presented after the
// screen has changed once since the moment was begun after it: a shot "from"
// a moment waits for two changes, or for the screen to stay still (then what
// it shows is still what the show draws).
class ShowCamera {
 public:
  ShowCamera(ProgramRun& run, fs::path folder)
      : run_(run), folder_(std::move(folder)), start_(std::chrono::steady_clock::now()) {}

  // The window as it is now, and after the first change of the screen: the
  // first frame of the show.
  Shot first_frame() {
    Shot shot{"first_frame", 0.0, grab("first_frame")};
    if (shot.frame) shot.frame = next_change(*shot.frame, "first_frame");
    shot.taken = seconds_since_start();
    return shot;
  }

  // A frame of the show begun at `from` seconds or later.
  Shot frame_from(double from) {
    const std::string name = "from_" + std::to_string(static_cast<int>(from)) + "s";
    std::this_thread::sleep_until(start_ + std::chrono::duration<double>(from));
    Shot shot{name, 0.0, grab(name)};
    for (int change = 0; change < 2 && shot.frame; ++change) shot.frame = next_change(*shot.frame, name);
    shot.taken = seconds_since_start();
    return shot;
  }

 private:
  static constexpr auto kStillFor = std::chrono::seconds(90);

  std::optional<Frame> grab(const std::string& name) {
    const fs::path png = folder_ / (name + ".png");
    if (!run_.screenshot(png)) return std::nullopt;
    return Frame::load(png);
  }

  std::optional<Frame> next_change(const Frame& shown, const std::string& name) {
    const auto give_up = std::chrono::steady_clock::now() + kStillFor;
    while (std::chrono::steady_clock::now() < give_up) {
      auto now = grab(name);
      if (!now || !(*now == shown)) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return shown;
  }

  double seconds_since_start() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  ProgramRun& run_;
  fs::path folder_;
  std::chrono::steady_clock::time_point start_;
};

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

// The engines ignite at 8 s and the main burn lasts until 33 s; the landing
// site fills the view from 48 s to the end of the show, where it holds.
constexpr double kIgnition = 8.0;
constexpr double kMainBurnFrom = 14.0;
constexpr double kMainBurnEnd = 33.0;
constexpr double kLandingFrom = 56.0;

TEST(ShowFrames, SkyMarsAndPlumeAppearWhereAndWhenTheShowPutsThem) {
  XServer x(1920, 1080);
  ProgramRun run(program_path(), asset_root(), software_gl(x.display_setting()));
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  ShotFolder folder;
  ShowCamera camera(run, folder.path());
  const Shot opening = camera.first_frame();
  const Shot main_burn = camera.frame_from(kMainBurnFrom);
  const Shot landing = camera.frame_from(kLandingFrom);
  ASSERT_TRUE(run.send_key("Escape"));
  EXPECT_EQ(run.wait(300s), 0) << run.err();

  std::ostringstream where;
  where << "screenshots in " << folder.path() << ":";
  for (const Shot* shot : {&opening, &main_burn, &landing})
    where << " " << shot->name << " taken at " << shot->taken << " s;";
  SCOPED_TRACE(where.str());
  for (const Shot* shot : {&opening, &main_burn, &landing}) {
    ASSERT_TRUE(shot->frame.has_value()) << shot->name;
    ASSERT_EQ(shot->frame->width(), 1920);
    ASSERT_EQ(shot->frame->height(), 1080);
    EXPECT_GT(shot->frame->share_brighter_than(kSky, 0), 0.1) << "sky in " << shot->name;
  }
  // A frame is begun before it is on screen: one taken before ignition shows
  // no plume, one taken before the end of the main burn shows it burning.
  // The shots' clock starts when the test reads "Starting render loop...",
  // a little after the show's own.
  constexpr double kLateStart = 1.0;
  ASSERT_LT(opening.taken + kLateStart, kIgnition) << "the first frame took too long to check the opening";
  ASSERT_LT(main_burn.taken + kLateStart, kMainBurnEnd) << "frames took too long to check the main burn";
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
