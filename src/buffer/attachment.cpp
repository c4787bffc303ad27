/*
 * Maps an Attachment to its OpenGL attachment point, to its glClear bit and to a printable name.
 */
#include "buffer/attachment.hpp"

#include <fmt/format.h>

namespace veltrane {

static_assert(GL_COLOR_BUFFER_BIT == 0x4000 && GL_DEPTH_BUFFER_BIT == 0x100 &&
              GL_STENCIL_BUFFER_BIT == 0x400);

GLenum Attachment::point() const {
  switch (kind) {
    // Color(2) gives GL_COLOR_ATTACHMENT0 + 2. The index is not checked against any limit here.
    case Kind::Color: return static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + index);
    case Kind::Depth: return GL_DEPTH_ATTACHMENT;
    case Kind::Stencil: return GL_STENCIL_ATTACHMENT;
    case Kind::DepthAndStencil: return GL_DEPTH_STENCIL_ATTACHMENT;
  }
  // Reached only for a kind value outside the enum.
  return GL_NONE;
}

// The table is indexed by Kind's value, so the enum order Color, Depth, Stencil, DepthAndStencil
// must match the table's order.
GLbitfield Attachment::clear_bit() const { return ATTACHMENT_CLEAR_BITS[static_cast<std::size_t>(kind)]; }

std::string Attachment::to_string() const {
  switch (kind) {
    case Kind::Color: return fmt::format("Color({})", index);
    case Kind::Depth: return "Depth";
    case Kind::Stencil: return "Stencil";
    case Kind::DepthAndStencil: return "DepthAndStencil";
  }
  return "?";
}

}  // namespace veltrane
