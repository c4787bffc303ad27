/*
 * Opens an invisible window with an OpenGL context, makes it current and loads the entry points
 * through GLFW. At any failed step it prints a line starting with `who` and returns null.
 */
#include "hidden_window/hidden_window.hpp"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "application/gl_context_hints.hpp"
#include "core/fatal.hpp"
#include "gl/gl.hpp"
#include "gl/loader.hpp"

namespace veltrane {

GLFWwindow* open_hidden_gl_window(const char* who) {
  report_glfw_errors();
  bool connected = glfwInit() == GLFW_TRUE;
  // One first try plus up to 39 more, 250 ms apart, gives about 9.75 seconds of waiting before
  // giving up.
  for (int attempt = 1; !connected && attempt < 40; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    connected = glfwInit() == GLFW_TRUE;
  }
  if (!connected) {
    std::fprintf(stderr, "%s: glfwInit failed (is DISPLAY set? run under xvfb-run)\n", who);
    return nullptr;
  }
  hint_gl_context();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(64, 64, who, nullptr, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr,
                 "%s: no OpenGL 4.6 core context (set MESA_GL_VERSION_OVERRIDE=4.6 "
                 "MESA_GLSL_VERSION_OVERRIDE=460)\n",
                 who);
    return nullptr;
  }
  glfwMakeContextCurrent(window);
  try {
    gl::load_entry_points(glfwGetProcAddress);
  } catch (const FatalStop& stop) {
    std::fprintf(stderr, "%s: %s\n", who, stop.message().value_or("the OpenGL entry points did not load").c_str());
    // The window is destroyed on a loader failure, so no window is left open without entry points.
    glfwDestroyWindow(window);
    return nullptr;
  }
  return window;
}

}  // namespace veltrane
