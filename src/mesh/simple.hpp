#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "buffer/buffer_object.hpp"
#include "buffer/vertex_array.hpp"

namespace veltrane {

// An indexed triangle mesh built from plain lists: positions at attribute
// location 0, normals at 1, texture coordinates at 2. Move-only.
class SimpleMesh {
 public:
  // Copies the lists into static buffers behind one vertex array. The lists
  // are not checked against one another.
  SimpleMesh(std::string name, std::span<const glm::vec3> positions, std::span<const glm::vec3> normals,
             std::span<const glm::vec2> uvs, std::span<const std::uint32_t> indices);
  // The unit cube "Cube" from (-1, -1, -1) to (1, 1, 1): 24 vertices, 36
  // indices, every triangle counter-clockwise seen from outside.
  static SimpleMesh cube();

  SimpleMesh(SimpleMesh&&) noexcept = default;
  SimpleMesh& operator=(SimpleMesh&&) noexcept = default;
  ~SimpleMesh();

  // Draws every index with the current program; leaves no vertex array bound.
  void draw() const;

  const std::string& name() const { return name_; }
  const VertexArrayObject& vao() const { return vao_; }
  const BufferObject<glm::vec3>& position_buffer() const { return position_buffer_; }
  const BufferObject<glm::vec3>& normal_buffer() const { return normal_buffer_; }
  const BufferObject<std::uint32_t>& index_buffer() const { return index_buffer_; }
  const BufferObject<glm::vec2>& uv_buffer() const { return uv_buffer_; }

 private:
  // Declared in creation order; released in another (see the destructor).
  std::string name_;
  VertexArrayObject vao_;
  BufferObject<glm::vec3> position_buffer_;
  BufferObject<glm::vec3> normal_buffer_;
  BufferObject<glm::vec2> uv_buffer_;
  BufferObject<std::uint32_t> index_buffer_;
};

}  // namespace veltrane
