#pragma once

namespace veltrane {

// Has GLFW write each error it reports as a "GLFW Error: ..." line on the
// error stream. Set before glfwInit, so that a failed start is reported too.
void report_glfw_errors();

// Asks for an OpenGL 4.6 core context in the next window GLFW creates.
void hint_gl_context();

}  // namespace veltrane
