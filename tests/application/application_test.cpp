#include "application/application.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "support/gl_test.hpp"
#include "support/program_run.hpp"

namespace veltrane {
namespace {

using namespace std::chrono_literals;

// Handles the window's events until its framebuffer fields read width x
// height (true), or for 30 s. A size change reaches GLFW's callback on a poll
// after the X server (or the window manager) carried it out.
bool events_bring_size(Application& app, std::uint32_t width, std::uint32_t height) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  do {
    app.handle_events();
    if (app.framebuffer_width() == width && app.framebuffer_height() == height) return true;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string size_of(const Application& app) {
  return std::to_string(app.framebuffer_width()) + "x" + std::to_string(app.framebuffer_height());
}

// A key press as GLFW reports one, through the key callback the application
// installed.
void press(const Application& app, int key) {
  const GLFWkeyfun installed = glfwSetKeyCallback(app.window(), nullptr);
  glfwSetKeyCallback(app.window(), installed);
  installed(app.window(), key, 0, GLFW_PRESS, 0);
}

// A GL test: the framebuffer-size callback sets the window's viewport, and a
// GL error it raises fails the test.
class ApplicationFramebuffer : public testing::GlTest {};

// A change of size that no F11 press asked for (here the test's own request)
// reaches the framebuffer fields through the framebuffer-size callback.
TEST_F(ApplicationFramebuffer, FollowsASizeChangeThatNoPressAskedFor) {
  auto app = Application::create(64, 48);
  glfwSetWindowSize(app.window(), 96, 80);
  EXPECT_TRUE(events_bring_size(app, 96, 80)) << size_of(app);
}

// The callbacks find the fields of an application that has moved.
TEST_F(ApplicationFramebuffer, FollowsASizeChangeAfterTheApplicationMoved) {
  auto created = Application::create(64, 48);
  auto app = std::move(created);
  glfwSetWindowSize(app.window(), 96, 80);
  EXPECT_TRUE(events_bring_size(app, 96, 80)) << size_of(app);
}

constexpr const char* CHILD_SETTING = "VELTRANE_APPLICATION_TEST_CHILD";

// Under a window manager, as on a desktop, the manager carries out what each
// F11 press asks for after the press: the size read right after it is still
// the old one, and the new size comes through the framebuffer-size callback on
// a later poll. The test runs again in a child process, on an X server of its
// own with the manager started there (this process's GLFW holds the display
// it started on).
TEST_F(ApplicationFramebuffer, FollowsTheWindowManagerIntoFullScreenAndBack) {
  if (std::getenv(CHILD_SETTING) == nullptr) {
    testing::XServer x(800, 600);
    testing::WindowManager manager(x);
    ASSERT_TRUE(manager.ready()) << "openbox did not start on " << x.display() << ":\n" << manager.output();
    auto settings = testing::current_test_alone(CHILD_SETTING);
    settings.push_back(x.display_setting());
    testing::ProgramRun child(testing::test_executable(), std::filesystem::current_path(), settings);
    ASSERT_EQ(child.wait(300s), 0) << child.out() << child.err();
    return;
  }
  auto app = Application::create(320, 240);
  press(app, GLFW_KEY_F11);
  EXPECT_TRUE(events_bring_size(app, 800, 600)) << "in full screen: " << size_of(app);
  press(app, GLFW_KEY_F11);
  EXPECT_TRUE(events_bring_size(app, 320, 240)) << "back in a window: " << size_of(app);
}

}  // namespace
}  // namespace veltrane
