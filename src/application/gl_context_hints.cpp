/*
 * Sets GLFW's error printer and the context version and profile hints that Application::create
 * applies.
 */
#include "application/gl_context_hints.hpp"

#include <GLFW/glfw3.h>

#include <cstdio>

namespace veltrane {

void report_glfw_errors() {
  // The lambda captures nothing, so it converts to GLFW's callback pointer. The error code is
  // ignored.
  glfwSetErrorCallback([](int /*code*/, const char* description) {
    std::fprintf(stderr, "GLFW Error: %s\n", description);
  });
}

void hint_gl_context() {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 6);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
}

}  // namespace veltrane
