#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gl/gl.hpp"

namespace veltrane {

// The point of a frame buffer an image is attached at: Attachment::Color(i),
// Attachment::Depth, Attachment::Stencil or Attachment::DepthAndStencil.
struct Attachment {
  enum class Kind : std::uint8_t { Color, Depth, Stencil, DepthAndStencil };

  Kind kind;
  std::size_t index = 0;  // colour index; 0 for the other kinds

  static constexpr Attachment Color(std::size_t index) { return {Kind::Color, index}; }
  static const Attachment Depth;
  static const Attachment Stencil;
  static const Attachment DepthAndStencil;

  // The OpenGL attachment point (GL_COLOR_ATTACHMENT0 + index, GL_DEPTH_ATTACHMENT, ...).
  GLenum point() const;
  // The glClear bit that clears an image at this point.
  GLbitfield clear_bit() const;
  // "Color(2)", "Depth", ...
  std::string to_string() const;

  friend constexpr bool operator==(const Attachment&, const Attachment&) = default;
};

inline constexpr Attachment Attachment::Depth{Attachment::Kind::Depth};
inline constexpr Attachment Attachment::Stencil{Attachment::Kind::Stencil};
inline constexpr Attachment Attachment::DepthAndStencil{Attachment::Kind::DepthAndStencil};

// glClear bits by attachment kind, read by every clear of a frame buffer's images.
inline constexpr GLbitfield ATTACHMENT_CLEAR_BITS[] = {
    GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
    GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT};

}  // namespace veltrane
