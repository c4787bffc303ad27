#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "buffer/buffer_object.hpp"
#include "buffer/vertex_array.hpp"

namespace veltrane {

// One triangle that covers the whole viewport: clip-space positions (-1, -1),
// (3, -1), (-1, 3) at attribute location 0. Move-only.
class ScreenTriangle {
 public:
  ScreenTriangle();
  ScreenTriangle(ScreenTriangle&&) noexcept = default;
  ScreenTriangle& operator=(ScreenTriangle&&) noexcept = default;
  ~ScreenTriangle();

  // Draws with the current program; the triangle's vertex array stays bound.
  void draw() const;

  const VertexArrayObject& vao() const { return vao_; }
  const BufferObject<glm::vec2>& position_buffer() const { return position_buffer_; }
  const BufferObject<std::uint32_t>& index_buffer() const { return index_buffer_; }

 private:
  VertexArrayObject vao_;
  BufferObject<glm::vec2> position_buffer_;
  BufferObject<std::uint32_t> index_buffer_;
};

}  // namespace veltrane
