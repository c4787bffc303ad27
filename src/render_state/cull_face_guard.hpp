#pragma once

#include <string_view>

#include "gl/gl.hpp"
#include "render_state/state_guard.hpp"

namespace veltrane {

enum class CullFace : GLenum { Front = GL_FRONT, Back = GL_BACK };

std::string_view to_string(CullFace face);

namespace detail {
void restore_cull_face(CullFace face);
}

// Culls `wanted` faces while alive. Changes (and later restores) the cull-face
// mode only when it differs; a mode other than GL_FRONT or GL_BACK is a fatal
// stop. Leaves the GL_CULL_FACE enable flag alone.
class [[nodiscard]] CullFaceGuard : public StateGuard<CullFace, detail::restore_cull_face> {
 public:
  explicit CullFaceGuard(CullFace wanted);
};

}  // namespace veltrane
