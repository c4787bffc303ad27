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
  ASSERT_TRUE(run.send_key("F11"));
  EXPECT_TRUE(run.wait_for_output("Resizing to 2560x1440", 300s)) << run.out();
  ASSERT_TRUE(run.send_key("F11"));
  EXPECT_TRUE(run.wait_for_output("Resizing to 1920x1080", 300s)) << run.out();
  ASSERT_TRUE(run.send_key("Escape"));
  ASSERT_EQ(run.wait(300s), 0) << run.err();
  const auto out = run.out();
  const std::regex resizing("Resizing to ");
  EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), resizing),
                          std::sregex_iterator()),
            2)
      << out;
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
