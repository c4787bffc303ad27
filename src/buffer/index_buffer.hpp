#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "buffer/buffer_object.hpp"
#include "gl/gl.hpp"

namespace veltrane {

// The element buffer of a mesh: one OpenGL buffer (GL_ELEMENT_ARRAY_BUFFER)
// of 16- or 32-bit indices, typed by its last upload, so that its count is
// always one of indices. Until then it is a buffer of 16-bit indices. Move-only.
class IndexBuffer {
 public:
  // glGenBuffers, as BufferObject's constructor.
  explicit IndexBuffer(GLenum usage_hint)
      : buffer_(BufferObject<std::uint16_t>(GL_ELEMENT_ARRAY_BUFFER, usage_hint)) {}

  GLuint handle() const;
  std::optional<std::size_t> len() const;

  // Replace the storage with the indices and bind the buffer, with the same
  // two calls. Only the 16-bit one logs upload's Trace line of the length:
  // a load's trace reads as it always has.
  void upload(std::span<const std::uint16_t> indices);
  void upload(std::span<const std::uint32_t> indices);

  // The text form of the BufferObject it is: its element type is the width.
  std::string to_string() const;

 private:
  template <class Index>
  BufferObject<Index>& as();

  std::variant<BufferObject<std::uint16_t>, BufferObject<std::uint32_t>> buffer_;
};

}  // namespace veltrane
