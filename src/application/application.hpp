#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <variant>

struct GLFWwindow;

namespace veltrane {

// A live handle on the initialised GLFW library; glfwTerminate runs when the
// last one is released.
class GlfwHandle {
 public:
  static GlfwHandle acquire();
  GlfwHandle(const GlfwHandle& other);
  GlfwHandle& operator=(const GlfwHandle&) = delete;
  ~GlfwHandle();

 private:
  GlfwHandle() = default;
};

struct KeyEvent {
  int key;
  int scancode;
  int action;
  int mods;
};
struct CursorPosEvent {
  double x, y;
};
struct RefreshEvent {};
using WindowEvent = std::variant<KeyEvent, CursorPosEvent, RefreshEvent>;

// The window's queued events and framebuffer size, which GLFW's callbacks
// write (application.cpp).
struct WindowRecord;

// The program's single window and its OpenGL 4.6 core-profile context.
class Application {
 public:
  using Events = std::deque<std::pair<double, WindowEvent>>;

  static Application create(std::uint32_t width, std::uint32_t height);

  Application(Application&& other) noexcept;
  Application& operator=(Application&&) = delete;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  // Polls GLFW and handles the queued events: F11 toggles full screen, Escape
  // asks the window to close.
  void handle_events();
  void toggle_fullscreen(bool fullscreen);

  bool should_close() const;
  void swap_buffers();
  GLFWwindow* window() const { return window_; }

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // The framebuffer's size: the requested size at first, then read after
  // every F11 toggle and set by every framebuffer-size callback, which also
  // brings a change that a window manager carries out after the request.
  std::uint32_t framebuffer_width() const;
  std::uint32_t framebuffer_height() const;
  bool is_fullscreen() const { return is_fullscreen_; }

 private:
  Application(GlfwHandle glfw, GLFWwindow* window, std::unique_ptr<WindowRecord> record,
              std::uint32_t width, std::uint32_t height);

  std::unique_ptr<GlfwHandle> glfw_;
  GLFWwindow* window_;
  // The window's user pointer; it stays in place when the application moves.
  // Its events are drained here.
  std::unique_ptr<WindowRecord> record_;
  std::uint32_t width_;
  std::uint32_t height_;
  bool is_fullscreen_ = false;
};

// Profile name of a GLFW_OPENGL_PROFILE value: Any, Core, Compat or Unknown.
const char* profile_name(int profile);

}  // namespace veltrane
