/*
 * Opens an invisible 64x64 window with a current OpenGL 4.6 core context. On each failure it
 * prints a reason prefixed with `who` and returns null. It calls glfwInit itself rather than
 * taking a GlfwHandle, and sets the same hints as hint_gl_context plus invisibility.
 */
#include "application/hidden_window.hpp"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/fatal.hpp"
#include "gl/gl.hpp"
#include "gl/loader.hpp"

namespace veltrane {

GLFWwindow* open_hidden_gl_window(const char* who) {
  glfwSetErrorCallback([](int, const char* text) { std::fprintf(stderr, "GLFW Error: %s\n", text); });
  bool connected = glfwInit() == GLFW_TRUE;
  // Up to 40 attempts with 39 sleeps of 250 ms between them, so the last attempt comes about 9.75
  // s after the first.
  for (int attempt = 1; !connected && attempt < 40; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    connected = glfwInit() == GLFW_TRUE;
  }
  if (!connected) {
    std::fprintf(stderr, "%s: glfwInit failed (is DISPLAY set? run under xvfb-run)\n", who);
    return nullptr;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 6);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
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
  // A loader failure raised as FatalStop is caught here. The window is destroyed and null is
  // returned, while GLFW itself stays initialised.
  try {
    gl::load_entry_points(glfwGetProcAddress);
  } catch (const FatalStop& stop) {
    std::fprintf(stderr, "%s: %s\n", who, stop.message().value_or("the OpenGL entry points did not load").c_str());
    glfwDestroyWindow(window);
    return nullptr;
  }
  return window;
}

}  // namespace veltrane
