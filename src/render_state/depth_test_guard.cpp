/*
 * Implements DepthTestGuard. The test is disabled only if it was enabled, so the guard restores
 * true or nothing.
 */
#include "render_state/depth_test_guard.hpp"

#include "gl/gl.hpp"

namespace veltrane {

namespace {
std::optional<bool> turn_depth_test_off() {
  if (glIsEnabled(GL_DEPTH_TEST) != GL_TRUE) return std::nullopt;
  glDisable(GL_DEPTH_TEST);
  return true;
}
}  // namespace

void detail::restore_depth_test(bool enabled) {
  if (enabled)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

DepthTestGuard::DepthTestGuard() : StateGuard(turn_depth_test_off()) {}

}  // namespace veltrane
