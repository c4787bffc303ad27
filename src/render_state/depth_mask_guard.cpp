/*
 * Implements DepthMaskGuard. Writes are switched off only if the queried mask was on, so the guard
 * holds true or nothing.
 */
#include "render_state/depth_mask_guard.hpp"

#include "gl/gl.hpp"

namespace veltrane {

namespace {
std::optional<bool> turn_depth_writes_off() {
  GLboolean writes = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  if (writes != GL_TRUE) return std::nullopt;
  glDepthMask(GL_FALSE);
  return true;
}
}  // namespace

void detail::restore_depth_mask(bool enabled) { glDepthMask(enabled ? GL_TRUE : GL_FALSE); }

DepthMaskGuard::DepthMaskGuard() : StateGuard(turn_depth_writes_off()) {}

}  // namespace veltrane
