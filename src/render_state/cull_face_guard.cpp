/*
 * Implements CullFaceGuard. The constructor reads the current cull-face mode, switches it only
 * when it differs from the wanted one, and hands the old mode to StateGuard, which passes it to
 * restore_cull_face when the guard ends.
 */
#include "render_state/cull_face_guard.hpp"

#include <fmt/format.h>

#include "core/fatal.hpp"

namespace veltrane {

namespace {
std::optional<CullFace> change_cull_face(CullFace wanted) {
  GLint mode = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  // The cast below is valid only for the two enumerators, so any other queried value stops here.
  if (mode != GL_FRONT && mode != GL_BACK) fatal(fmt::format("unsupported cull face mode 0x{:X}", mode));
  const auto current = static_cast<CullFace>(mode);
  if (current == wanted) return std::nullopt;
  glCullFace(static_cast<GLenum>(wanted));
  return current;
}
}  // namespace

std::string_view to_string(CullFace face) { return face == CullFace::Front ? "Front" : "Back"; }

void detail::restore_cull_face(CullFace face) { glCullFace(static_cast<GLenum>(face)); }

CullFaceGuard::CullFaceGuard(CullFace wanted) : StateGuard(change_cull_face(wanted)) {}

}  // namespace veltrane
