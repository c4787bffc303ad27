#pragma once

// glTF meshes as drawable vertex arrays: one Primitive per glTF primitive with
// its own position, normal and uv buffers (each the whole buffer view of its
// accessor; uv from texture-coordinate set 0), its index buffer, draw mode and
// material.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/buffer_object.hpp"
#include "buffer/index_buffer.hpp"
#include "buffer/vertex_array.hpp"
#include "gl/gl.hpp"

namespace tinygltf {
class Model;
struct Mesh;
struct Primitive;
}  // namespace tinygltf

namespace veltrane {

struct PbrMaterial;
struct DeferredPbrGeometryShader;

// The draw mode; its value is both the glTF primitive mode and the OpenGL one.
enum class RenderMode : std::uint8_t {
  Points = 0,
  Lines = 1,
  LineLoop = 2,
  LineStrip = 3,
  Triangles = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};

// The variant's name, as in the enumeration.
std::string_view to_string(RenderMode mode);

// The OpenGL type of each glTF accessor component type.
GLenum gl_component_type(int gltf_component_type);

struct Primitive {
  VertexArrayObject vao;
  BufferObject<std::uint8_t> position_buffer;  // attribute location 0
  BufferObject<std::uint8_t> normal_buffer;    // attribute location 1
  BufferObject<std::uint8_t> uv_buffer;        // attribute location 2, TEXCOORD_0
  IndexBuffer index_buffer;
  GLenum index_type = GL_UNSIGNED_SHORT;
  std::optional<std::uint32_t> index_count;  // absent without indices
  // Vertices drawn in order when there are no indices (the POSITION count).
  std::uint32_t vertex_count = 0;
  std::shared_ptr<const PbrMaterial> material;
  RenderMode render_mode = RenderMode::Triangles;

  Primitive();
  Primitive(Primitive&&) = default;
  Primitive& operator=(Primitive&&) = default;
  // The vertex array goes first, then the buffers in field order, then the
  // material.
  ~Primitive();

  // Builds the primitive from the document (accessors, views and buffers all
  // checked) and the manager's materials, whose last entry is the default
  // one. Leaves vertex array 0 bound.
  static Primitive from_gltf(const tinygltf::Primitive& primitive, const tinygltf::Model& model,
                             const std::vector<std::shared_ptr<const PbrMaterial>>& materials);

  // Bytes that from_gltf would upload for the primitive: the whole view of
  // each attribute it feeds to the shader and its indices. References that do
  // not resolve to a view inside its buffer count nothing (from_gltf stops on
  // them).
  static std::uint64_t gltf_upload_bytes(const tinygltf::Primitive& primitive, const tinygltf::Model& model);

  // Sets the material and draws; the model matrix is already set.
  void draw(DeferredPbrGeometryShader& shader) const;

  std::string to_string() const;
};

struct Mesh {
  std::optional<std::string> name;
  std::vector<std::shared_ptr<const Primitive>> primitives;

  static Mesh from_gltf(const tinygltf::Mesh& mesh, const tinygltf::Model& model,
                        const std::vector<std::shared_ptr<const PbrMaterial>>& materials);

  void draw(DeferredPbrGeometryShader& shader) const;

  std::string to_string() const;
};

}  // namespace veltrane
