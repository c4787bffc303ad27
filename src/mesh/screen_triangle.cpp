/*
 * Builds and draws the full-viewport triangle: the constructor records position attribute 0 and
 * the index buffer in the vertex array while it is bound, then unbinds it, and draw rebinds it for
 * three unsigned-int indices.
 */
#include "mesh/screen_triangle.hpp"

#include "core/release.hpp"
#include "core/log.hpp"

namespace veltrane {

namespace {
const std::shared_ptr<spdlog::logger>& logger() {
  static const auto instance = logging::get("veltrane::mesh::screen_triangle");
  return instance;
}

BufferObject<glm::vec2> make_position_buffer() {
  VLOG_TRACE(logger(), "Setting up position buffer...");
  return BufferObject<glm::vec2>(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
}

BufferObject<std::uint32_t> make_index_buffer() {
  VLOG_TRACE(logger(), "Setting up index buffer...");
  return BufferObject<std::uint32_t>(GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW);
}

// Coordinates of 3 reach past the clip square, so the long edge x + y = 2 passes through the
// corner (1, 1).
constexpr glm::vec2 POSITIONS[] = {{-1.0f, -1.0f}, {3.0f, -1.0f}, {-1.0f, 3.0f}};
constexpr std::uint32_t INDICES[] = {0, 1, 2};
}  // namespace

static_assert(sizeof(glm::vec2) == 8);

ScreenTriangle::ScreenTriangle() : position_buffer_(make_position_buffer()), index_buffer_(make_index_buffer()) {
  vao_.bind();
  position_buffer_.upload(POSITIONS);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  index_buffer_.upload(INDICES);
  // Unbinding the vertex array before the element buffer keeps that index binding recorded in the
  // array.
  vao_.unbind();
  position_buffer_.unbind();
  index_buffer_.unbind();
}

ScreenTriangle::~ScreenTriangle() {
  release_in_order(vao_, position_buffer_, index_buffer_);
}

void ScreenTriangle::draw() const {
  vao_.bind();
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
}

}  // namespace veltrane
