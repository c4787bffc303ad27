// The test context lives until the test program ends and is released then,
// before the process's exit handlers run. By then the process has begun to
// destroy its static objects, the shader compiler's among them: on zink, a
// window torn down from an exit handler had its last work carried out then,
// and the compile hung or crashed, so that a passing test never ended.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "application/application.hpp"
#include "support/gl_test.hpp"
#include "support/program_run.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* CHILD_SETTING = "VELTRANE_CONTEXT_RELEASE_TEST_CHILD";

TEST(TestContext, IsReleasedBeforeTheExitHandlersRun) {
  if (std::getenv(CHILD_SETTING) != nullptr) {
    ASSERT_NE(gl_window(), nullptr);
    // Registered after the context was made, so it runs before any exit
    // handler that the context's making registered.
    std::atexit([] {
      glfwSetErrorCallback(nullptr);
      std::printf("%s\n", glfwGetCurrentContext() == nullptr ? "released before exit" : "alive at exit");
      std::fflush(stdout);
    });
    return;
  }
  ProgramRun child(test_executable(), std::filesystem::current_path(), current_test_alone(CHILD_SETTING));
  ASSERT_EQ(child.wait(120s), 0) << child.out() << child.err();
  EXPECT_NE(child.out().find("released before exit"), std::string::npos) << child.out();
}

// A window of the program's own holds GLFW while it is open. Closing it, as a
// test of the program does, leaves GLFW and the test window to the tests that
// come after.
TEST(TestContext, OutlivesAWindowOfTheProgram) {
  ASSERT_NE(gl_window(), nullptr);
  {
    const auto window = Application::create(64, 64);
    EXPECT_EQ(glfwGetWindowAttrib(window.window(), GLFW_VISIBLE), GLFW_TRUE)
        << "the program's window takes the program's hints, not the hidden test window's";
  }
  glfwMakeContextCurrent(gl_window());
  ASSERT_EQ(glfwGetCurrentContext(), gl_window());
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);
}

// A test that ends while another context is current (a window of the
// program's own that outlives it) leaves the next GL test on the test
// context all the same.
class TestContextSetUp : public GlTest {};

TEST_F(TestContextSetUp, MakesTheTestContextCurrent) {
  const auto window = Application::create(64, 64);
  ASSERT_EQ(glfwGetCurrentContext(), window.window());
  SetUp();
  EXPECT_EQ(glfwGetCurrentContext(), gl_window());
}

}  // namespace
}  // namespace veltrane::testing
