#include <gtest/gtest.h>

#include <regex>

#include "support/program_run.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

std::string last_line(const std::string& text) {
  auto end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  auto start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Presses F11 twice on a 2560x1440 screen: each press is followed by the
// frame loop's resize to the size it brings, full screen and then the window's
// own.
void toggle_full_screen_twice(ProgramRun& run) {
  ASSERT_TRUE(run.send_key("F11"));
  ASSERT_TRUE(run.wait_for_output("Resizing to 2560x1440", 300s)) << run.out();
  ASSERT_TRUE(run.send_key("F11"));
  ASSERT_TRUE(run.wait_for_output("Resizing to 1920x1080", 300s)) << run.out();
}

TEST(ProgramWindow, EscapeEndsTheRunWithApplicationExit) {
  XServer x(1920, 1080);
  ProgramRun run(program_path(), asset_root(), software_gl(x.display_setting()));
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  EXPECT_TRUE(std::regex_search(run.out(), std::regex(R"(\[INFO\] OpenGL version: 4\.6\.\d+ Core Profile)")))
      << run.out();
  ASSERT_TRUE(run.send_key("Escape"));
  const auto status = run.wait(300s);
  ASSERT_TRUE(status.has_value()) << "program did not end after Escape";
  EXPECT_EQ(*status, 0) << run.err();
  EXPECT_NE(last_line(run.out()).find("[INFO] Application exit"), std::string::npos) << run.out();
}

TEST(ProgramWindow, F11TogglesFullScreenAndResizesOncePerToggle) {
  XServer x(2560, 1440);
  ProgramRun run(program_path(), asset_root(), software_gl(x.display_setting()));
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  ASSERT_NO_FATAL_FAILURE(toggle_full_screen_twice(run));
  ASSERT_TRUE(run.send_key("Escape"));
  ASSERT_EQ(run.wait(300s), 0) << run.err();
  const auto out = run.out();
  const std::regex resizing("Resizing to ");
  EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), resizing),
                          std::sregex_iterator()),
            2)
      << out;
}

// On a desktop the window manager carries out each F11's change of size
// after the press; the frames follow it all the same, to the screen's size and
// back to 1920x1080, and the manager's close ends the run as the close button
// does. One step of the show per frame keeps the slow full-screen frames few.
TEST(ProgramWindow, UnderAWindowManagerTheFramesFollowF11AndItsCloseEndsTheRun) {
  XServer x(2560, 1440);
  WindowManager manager(x);
  ASSERT_TRUE(manager.ready()) << "openbox did not start on " << x.display() << ":\n" << manager.output();
  auto settings = software_gl(x.display_setting());
  settings.push_back("VELTRANE_FRAME_TIME=0.02");
  ProgramRun run(program_path(), asset_root(), settings);
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  ASSERT_NO_FATAL_FAILURE(toggle_full_screen_twice(run));
  ASSERT_TRUE(manager.close_window("Veltrane"));
  ASSERT_EQ(run.wait(300s), 0) << run.err();
  EXPECT_NE(last_line(run.out()).find("[INFO] Application exit"), std::string::npos) << run.out();
}

TEST(ProgramWindow, NoDisplayReportsTheGlfwErrorAndAFatalStop) {
  ProgramRun run(program_path(), asset_root(), software_gl("DISPLAY="));
  ASSERT_EQ(run.wait(60s), 1);
  const auto err = run.err();
  EXPECT_TRUE(std::regex_search(err, std::regex("(^|\n)GLFW Error: [^\n]+\n"))) << err;
  EXPECT_NE(err.find("Error: catch unwind failed\n\nCaused by:\n    "), std::string::npos) << err;
}

}  // namespace
}  // namespace veltrane::testing
