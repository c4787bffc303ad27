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

std::vector<std::string> software_gl() {
  return {"MESA_GL_VERSION_OVERRIDE=4.6", "MESA_GLSL_VERSION_OVERRIDE=460",
          "MALLOC_TOP_PAD_=268435456"};
}

TEST(ProgramWindow, EscapeEndsTheRunWithApplicationExit) {
  XServer x(1920, 1080);
  auto env = software_gl();
  env.push_back(x.display_setting());
  ProgramRun run(program_path(), asset_root(), env);
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  EXPECT_TRUE(std::regex_search(run.out(), std::regex(R"(\[INFO\] OpenGL version: 4\.6\.\d+ Core Profile)")))
      << run.out();
  ASSERT_TRUE(run.send_key("Escape"));
  const auto status = run.wait(120s);
  ASSERT_TRUE(status.has_value()) << "program did not end after Escape";
  EXPECT_EQ(*status, 0) << run.err();
  EXPECT_NE(last_line(run.out()).find("[INFO] Application exit"), std::string::npos) << run.out();
}

TEST(ProgramWindow, F11TogglesFullScreenAndResizesOncePerToggle) {
  XServer x(2560, 1440);
  auto env = software_gl();
  env.push_back(x.display_setting());
  ProgramRun run(program_path(), asset_root(), env);
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  ASSERT_TRUE(run.send_key("F11"));
  EXPECT_TRUE(run.wait_for_output("Resizing to 2560x1440", 120s)) << run.out();
  ASSERT_TRUE(run.send_key("F11"));
  EXPECT_TRUE(run.wait_for_output("Resizing to 1920x1080", 120s)) << run.out();
  ASSERT_TRUE(run.send_key("Escape"));
  ASSERT_EQ(run.wait(120s), 0) << run.err();
  const auto out = run.out();
  const std::regex resizing("Resizing to ");
  EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), resizing),
                          std::sregex_iterator()),
            2)
      << out;
}

TEST(ProgramWindow, NoDisplayReportsTheGlfwErrorAndAFatalStop) {
  auto env = software_gl();
  env.push_back("DISPLAY=");
  ProgramRun run(program_path(), asset_root(), env);
  ASSERT_EQ(run.wait(60s), 1);
  const auto err = run.err();
  EXPECT_TRUE(std::regex_search(err, std::regex("(^|\n)GLFW Error: [^\n]+\n"))) << err;
  EXPECT_NE(err.find("Error: catch unwind failed\n\nCaused by:\n    "), std::string::npos) << err;
}

}  // namespace
}  // namespace veltrane::testing
