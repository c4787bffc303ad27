/*
 * Manages GLFW's lifetime through a count of live handles and creates the single window with its
 * OpenGL 4.6 core context. GLFW's callbacks append timestamped events to a WindowRecord that they
 * find through the window's user pointer. That record lives on the heap, so its address survives
 * moves of the Application. handle_events polls GLFW, then drains the queue: it acts on key
 * presses only, with F11 toggling full screen and Escape asking the window to close. The
 * framebuffer size is written both by the size callback and after each F11 toggle.
 */
#include "application/application.hpp"

#include "gl/gl.hpp"
#include "gl/loader.hpp"
// GLFW after the loader, so it does not pull in a GL header of its own.
#include <GLFW/glfw3.h>

#include "application/gl_context_hints.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/release.hpp"

namespace veltrane {

// Behind the window's user pointer, where GLFW's callbacks find it: the queue
// of the window's events and its framebuffer size.
struct WindowRecord {
  // Each entry pairs the glfwGetTime time of an event with the event itself.
  Application::Events events;
  std::uint32_t framebuffer_width;
  std::uint32_t framebuffer_height;
};

namespace {

const auto& log() {
  static const auto logger = logging::get("veltrane::application");
  return logger;
}

// The number of GlfwHandle objects alive. Going from 0 to 1 initialises GLFW, and going from 1 to
// 0 terminates it.
int live_glfw_handles = 0;

WindowRecord& record_of(GLFWwindow* window) {
  // Valid only for windows whose user pointer holds a WindowRecord. Application::create sets it
  // before it installs any callback.
  return *static_cast<WindowRecord*>(glfwGetWindowUserPointer(window));
}

void key_callback(GLFWwindow* window, int key, int scancode, int action, int mods) {
  // Events of every kind are queued. handle_events drops all but key presses.
  record_of(window).events.emplace_back(glfwGetTime(), KeyEvent{key, scancode, action, mods});
}

void cursor_pos_callback(GLFWwindow* window, double x, double y) {
  record_of(window).events.emplace_back(glfwGetTime(), CursorPosEvent{x, y});
}

void refresh_callback(GLFWwindow* window) {
  record_of(window).events.emplace_back(glfwGetTime(), RefreshEvent{});
}

void record_framebuffer_size(WindowRecord& record, int width, int height) {
  record.framebuffer_width = static_cast<std::uint32_t>(width);
  record.framebuffer_height = static_cast<std::uint32_t>(height);
}

// Every change of the framebuffer's size comes here, also one that a window
// manager carries out on a later poll than the request that asked for it
// (leaving full screen on a desktop): the frame loop finds it in the
// framebuffer fields.
void framebuffer_size_callback(GLFWwindow* window, int width, int height) {
  // Sets the viewport of the current context to the whole new framebuffer before the size is
  // recorded for the frame loop.
  glViewport(0, 0, width, height);
  glfwSwapBuffers(window);
  record_framebuffer_size(record_of(window), width, height);
}

}  // namespace

GlfwHandle GlfwHandle::acquire() {
  // The error printer is installed before the first glfwInit, so a failed start is reported too.
  if (live_glfw_handles == 0) {
    report_glfw_errors();
    if (glfwInit() != GLFW_TRUE) fatal("failed to initialise GLFW");
  }
  ++live_glfw_handles;
  return GlfwHandle();
}

// Each copy raises the count, so each copy's destructor lowers it by exactly one.
GlfwHandle::GlfwHandle(const GlfwHandle&) { ++live_glfw_handles; }

GlfwHandle::~GlfwHandle() {
  // glfwTerminate also destroys any windows that are still open, which is why the Application
  // destructor destroys its window first.
  if (--live_glfw_handles == 0) glfwTerminate();
}

const char* profile_name(int profile) {
  switch (profile) {
    case 0: return "Any";
    case 0x32001: return "Core";
    case 0x32002: return "Compat";
    default: return "Unknown";
  }
}

Application Application::create(std::uint32_t width, std::uint32_t height) {
  auto glfw = GlfwHandle::acquire();

  hint_gl_context();
  // The window is not resizable, and its minimum size is the requested size with no maximum, so
  // only the F11 path or the window manager changes it.
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);

  GLFWwindow* window = glfwCreateWindow(static_cast<int>(width), static_cast<int>(height),
                                        "Veltrane", nullptr, nullptr);
  if (window == nullptr) fatal("Failed to create GLFW window.");
  // The framebuffer fields start at the requested size until a callback or a toggle writes them.
  auto record = std::make_unique<WindowRecord>(WindowRecord{.events = {},
                                                            .framebuffer_width = width,
                                                            .framebuffer_height = height});
  glfwSetWindowUserPointer(window, record.get());

  glfwSetWindowSizeLimits(window, static_cast<int>(width), static_cast<int>(height),
                          GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwSetKeyCallback(window, key_callback);
  glfwSetCursorPosCallback(window, cursor_pos_callback);
  glfwSetWindowRefreshCallback(window, refresh_callback);

  // The context must be current before glfwGetProcAddress can load the entry points. The size
  // callback, which calls glViewport, is installed only after they are loaded.
  glfwMakeContextCurrent(window);
  gl::load_entry_points(glfwGetProcAddress);
  // A swap interval of 0 means that buffer swaps do not wait for the display's refresh.
  glfwSwapInterval(0);
  glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);

  const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
  const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
  const int revision = glfwGetWindowAttrib(window, GLFW_CONTEXT_REVISION);
  const int profile = glfwGetWindowAttrib(window, GLFW_OPENGL_PROFILE);
  VLOG_INFO(log(), "OpenGL version: {}.{}.{} {} Profile", major, minor, revision,
            profile_name(profile));

  // GlfwHandle declares a copy constructor and no move, so std::move here copies it. The count
  // goes to 2, then back to 1 when the local handle dies, leaving the one the Application holds.
  return Application(std::move(glfw), window, std::move(record), width, height);
}

Application::Application(GlfwHandle glfw, GLFWwindow* window, std::unique_ptr<WindowRecord> record,
                         std::uint32_t width, std::uint32_t height)
    : glfw_(std::make_unique<GlfwHandle>(std::move(glfw))),
      window_(window),
      record_(std::move(record)),
      width_(width),
      height_(height) {}

// window_ is set to null in the moved-from object, so its destructor skips glfwDestroyWindow. The
// record's heap address does not change, so the user pointer stays valid.
Application::Application(Application&& other) noexcept
    : glfw_(std::move(other.glfw_)),
      window_(std::exchange(other.window_, nullptr)),
      record_(std::move(other.record_)),
      width_(other.width_),
      height_(other.height_),
      is_fullscreen_(other.is_fullscreen_) {}

Application::~Application() {
  // The window is destroyed while this object still holds its GLFW handle, so GLFW is still
  // initialised at that point.
  if (window_ != nullptr) glfwDestroyWindow(window_);
  release_in_order(glfw_, record_);
}

std::uint32_t Application::framebuffer_width() const { return record_->framebuffer_width; }
std::uint32_t Application::framebuffer_height() const { return record_->framebuffer_height; }

void Application::handle_events() {
  // The callbacks run inside glfwPollEvents and fill the queue that is drained below.
  glfwPollEvents();
  auto& events = record_->events;
  while (!events.empty()) {
    // The event is copied before pop_front, which destroys the queued element.
    const auto event = events.front().second;
    events.pop_front();
    const auto* key = std::get_if<KeyEvent>(&event);
    // Key releases and repeats are skipped along with every event that is not a key event.
    if (key == nullptr || key->action != GLFW_PRESS) continue;
    if (key->key == GLFW_KEY_F11) {
      // toggle_fullscreen gets the new state, and the flag follows after it.
      toggle_fullscreen(!is_fullscreen_);
      is_fullscreen_ = !is_fullscreen_;
      // Without a window manager the window has its new size by now; under
      // one, the size the manager gives it comes through the callback later.
      int w = 0;
      int h = 0;
      glfwGetFramebufferSize(window_, &w, &h);
      record_framebuffer_size(*record_, w, h);
    } else if (key->key == GLFW_KEY_ESCAPE) {
      glfwSetWindowShouldClose(window_, GLFW_TRUE);
    }
  }
}

void Application::toggle_fullscreen(bool fullscreen) {
  // Without a primary monitor or a video mode, the mode size falls back to the windowed size.
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  int mode_width = static_cast<int>(width_);
  int mode_height = static_cast<int>(height_);
  if (monitor != nullptr) {
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
      mode_width = mode->width;
      mode_height = mode->height;
    }
  }
  if (fullscreen) {
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode_width, mode_height, GLFW_DONT_CARE);
  } else {
    // This centres the window in the mode: a 2560x1440 mode and a 1920x1080 window give x = 320
    // and y = 180. With the fallback size both come out as 0.
    const int x = (mode_width - static_cast<int>(width_)) / 2;
    const int y = (mode_height - static_cast<int>(height_)) / 2;
    glfwSetWindowMonitor(window_, nullptr, x, y, static_cast<int>(width_),
                         static_cast<int>(height_), GLFW_DONT_CARE);
  }
}

bool Application::should_close() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }

void Application::swap_buffers() { glfwSwapBuffers(window_); }

}  // namespace veltrane
