#pragma once

struct GLFWwindow;

namespace veltrane {

// A hidden 64x64 window with a current OpenGL 4.6 core context and the entry
// points loaded, for the tools and tests that draw off screen. A busy X
// server can turn a connection away for a moment while many processes start
// at once, so the display is tried for ten seconds. None, after a line on
// the error stream that starts with `who`, when there is no display or no
// such context.
GLFWwindow* open_hidden_gl_window(const char* who);

}  // namespace veltrane
