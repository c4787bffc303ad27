/*
 * Turns glTF mesh primitives into GPU state. from_gltf binds a new vertex array and uploads the
 * position, normal and first texture-coordinate accessors to three buffers and attribute
 * locations. It skips other semantics with an info line and rejects matrix or unknown component
 * types. It then checks indices against the smallest vertex count of the enabled locations,
 * uploads 16- or 32-bit indices or records a plain vertex count, and picks the material and draw
 * mode. draw issues an indexed or plain draw, and Mesh builds and draws its primitives in order.
 */
#include "mesh/primitive.hpp"

#include <tiny_gltf.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/release.hpp"
#include "core/value_text.hpp"
#include "gltf/gltf_access.hpp"
#include "render/deferred/geometry_shader.hpp"
#include "shader/pbr/material.hpp"

namespace veltrane {
namespace {

spdlog::logger& logger() {
  static const auto instance = logging::get("veltrane::mesh::primitive");
  return *instance;
}

// These locations also index the three-entry buffers array in from_gltf, so they must stay 0, 1
// and 2 in the order position, normal, uv.
constexpr GLuint POSITION_LOCATION = 0;
constexpr GLuint NORMAL_LOCATION = 1;
constexpr GLuint UV_LOCATION = 2;

// substr clamps to the text, so a text shorter than the prefix simply compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The attribute location a semantic feeds, or the Info line of a skipped one.
struct SemanticUse {
  std::optional<GLuint> location;
  const char* skipped_line = nullptr;
};

SemanticUse semantic_use(std::string_view semantic) {
  if (semantic == "POSITION") return {POSITION_LOCATION};
  if (semantic == "NORMAL") return {NORMAL_LOCATION};
  // The materials sample set 0; the other sets would only replace it.
  if (semantic == "TEXCOORD_0") return {UV_LOCATION};
  if (starts_with(semantic, "TEXCOORD_"))
    return {std::nullopt, "Texture coordinate sets other than TEXCOORD_0 are not supported! Skipping..."};
  if (semantic == "TANGENT") return {std::nullopt, "Tangents are not supported! Skipping..."};
  if (starts_with(semantic, "COLOR_")) return {std::nullopt, "Colors are not supported! Skipping..."};
  if (starts_with(semantic, "JOINTS_")) return {std::nullopt, "Joints are not supported! Skipping..."};
  if (starts_with(semantic, "WEIGHTS_")) return {std::nullopt, "Weights are not supported! Skipping..."};
  // Application-specific ("_NAME") and any other semantic.
  return {std::nullopt, "Extras are not supported! Skipping..."};
}

// Only the matrix types stop the load; scalars and vectors return. Each reject ends the load, so
// the cases need no break.
void reject_matrix_attribute(int type) {
  switch (type) {
    case TINYGLTF_TYPE_MAT2: reject(logger(), "2x2 Matrices are not supported as input for mesh attributes!");
    case TINYGLTF_TYPE_MAT3: reject(logger(), "3x3 Matrices are not supported as input for mesh attributes!");
    case TINYGLTF_TYPE_MAT4: reject(logger(), "4x4 Matrices are not supported as input for mesh attributes!");
    default: return;
  }
}

// Bytes per index for the index component types that can be drawn; the other
// types stop the load.
std::size_t index_size(int component_type, int accessor) {
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return 4;
    case TINYGLTF_COMPONENT_TYPE_BYTE: reject(logger(), "Signed Bytes are not supported as indices!");
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: reject(logger(), "Unsigned Bytes are not supported as indices!");
    case TINYGLTF_COMPONENT_TYPE_SHORT: reject(logger(), "Signed Shorts are not supported as indices!");
    case TINYGLTF_COMPONENT_TYPE_FLOAT: reject(logger(), "Floats are not supported as indices!");
    default:
      reject(logger(), fmt::format("Accessor {} has the unsupported index component type {}", accessor,
                                   component_type));
  }
}

// The indices of an index accessor, which lie one after the other from its
// start; the accessor was checked to fit at least that much of its view.
template <class Index>
std::vector<Index> read_indices(const gltf::AccessorBytes& bytes) {
  // Zero indices give an empty vector and skip the memcpy, whose data pointer may be null.
  std::vector<Index> indices(bytes.count);
  if (!indices.empty()) std::memcpy(indices.data(), bytes.element(0), indices.size() * sizeof(Index));
  return indices;
}

// Bytes from_gltf uploads for an index accessor: its count of indices (it
// must fit its view; a larger count stops the load, so the view bounds it).
std::uint64_t index_bytes(const tinygltf::Model& model, int accessor_index) {
  const auto view = gltf::view_of_accessor(model, accessor_index);
  if (!view) return 0;
  const std::size_t size = gltf::element_size(model.accessors[static_cast<std::size_t>(accessor_index)]);
  const std::size_t count = model.accessors[static_cast<std::size_t>(accessor_index)].count;
  // For 2-byte indices in a 400-byte view, a count of 300 exceeds 200 and gives 400, while a count
  // of 100 gives 200. An element size of 0 gives the whole view.
  return size == 0 || count > view->size() / size ? view->size() : count * size;
}

}  // namespace

// GL_NONE marks a type with no GL counterpart; from_gltf rejects it.
GLenum gl_component_type(int gltf_component_type) {
  switch (gltf_component_type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: return GL_BYTE;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return GL_UNSIGNED_BYTE;
    case TINYGLTF_COMPONENT_TYPE_SHORT: return GL_SHORT;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return GL_UNSIGNED_SHORT;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return GL_UNSIGNED_INT;
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return GL_FLOAT;
    default: return GL_NONE;
  }
}

Primitive::Primitive()
    : position_buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW),
      normal_buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW),
      uv_buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW),
      index_buffer(GL_STATIC_DRAW) {}

// The vertex array is released first, then its buffers, and the material last.
Primitive::~Primitive() {
  release_in_order(vao, position_buffer, normal_buffer, uv_buffer, index_buffer, material);
}

// Counts only the semantics that from_gltf uploads, each by its whole view, since from_gltf
// uploads the whole view and points into it by offset.
std::uint64_t Primitive::gltf_upload_bytes(const tinygltf::Primitive& primitive, const tinygltf::Model& model) {
  std::uint64_t bytes = 0;
  for (const auto& [semantic, accessor_index] : primitive.attributes)
    if (semantic_use(semantic).location)
      if (const auto view = gltf::view_of_accessor(model, accessor_index)) bytes += view->size();
  if (primitive.indices >= 0) bytes += index_bytes(model, primitive.indices);
  return bytes;
}

Primitive Primitive::from_gltf(const tinygltf::Primitive& primitive, const tinygltf::Model& model,
                               const std::vector<std::shared_ptr<const PbrMaterial>>& materials) {
  Primitive p;
  // Bound before any attribute setup, so the enable and pointer calls record into it. The index
  // upload also happens before the unbind below.
  p.vao.bind();

  // Vertices each enabled location can supply, so that no draw reads past a
  // buffer: the locations hold what their last accessor gave.
  std::array<std::optional<std::size_t>, 3> location_counts;
  // Kept apart from location_counts because a non-indexed draw takes its vertex count from the
  // positions alone.
  std::optional<std::size_t> position_count;
  const std::array<BufferObject<std::uint8_t>*, 3> buffers = {&p.position_buffer, &p.normal_buffer,
                                                              &p.uv_buffer};

  for (const auto& [semantic, accessor_index] : primitive.attributes) {
    const auto bytes = gltf::accessor_bytes(model, accessor_index, "No view for accessor", logger());
    const auto& accessor = *bytes.accessor;
    reject_matrix_attribute(accessor.type);
    const GLenum type = gl_component_type(accessor.componentType);
    if (type == GL_NONE)
      reject(logger(), fmt::format("Accessor {} has the unsupported component type {}", accessor_index,
                                   accessor.componentType));
    const auto use = semantic_use(semantic);
    if (!use.location) {
      VLOG_INFO(&logger(), "{}", use.skipped_line);
      continue;
    }
    const GLuint location = *use.location;
    // The whole view is uploaded; the accessor's offset and stride select its elements within it.
    buffers[location]->upload(bytes.view);
    glEnableVertexAttribArray(location);
    // The shader's inputs are floats: integer components are converted (and
    // normalised when the accessor says so), never passed as integers.
    glVertexAttribPointer(location, tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)),
                          type, accessor.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(bytes.byte_stride),
                          reinterpret_cast<const void*>(bytes.byte_offset));
    location_counts[location] = bytes.count;
    if (location == POSITION_LOCATION) position_count = bytes.count;
  }

  // The maximum stands for no limit when no location is enabled. With 100 positions and 90 normals
  // the limit is 90.
  std::size_t vertex_limit = std::numeric_limits<std::size_t>::max();
  for (const auto& count : location_counts)
    if (count) vertex_limit = std::min(vertex_limit, *count);

  if (primitive.indices >= 0) {
    const auto bytes = gltf::accessor_bytes(model, primitive.indices, "No view for indices", logger());
    const std::size_t size = index_size(bytes.accessor->componentType, primitive.indices);
    // The count must fit GLsizei, the count type glDrawElements takes.
    if (bytes.count > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max()))
      reject(logger(), fmt::format("Accessor {} holds too many indices", primitive.indices));
    const auto upload = [&](const auto& indices, GLenum index_type) {
      const auto largest = std::max_element(indices.begin(), indices.end());
      // Indices start at 0, so with a limit of 90 the largest allowed index is 89, and 90 is
      // rejected.
      if (largest != indices.end() && *largest >= vertex_limit)
        reject(logger(), fmt::format("Index {} of accessor {} is beyond the {} vertices of its primitive",
                                     *largest, primitive.indices, vertex_limit));
      p.index_type = index_type;
      p.index_buffer.upload(std::span(indices));
    };
    if (size == 2)
      upload(read_indices<std::uint16_t>(bytes), GL_UNSIGNED_SHORT);
    else
      upload(read_indices<std::uint32_t>(bytes), GL_UNSIGNED_INT);
    p.index_count = static_cast<std::uint32_t>(bytes.count);
  } else if (position_count) {
    if (*position_count > vertex_limit)
      reject(logger(), fmt::format("A primitive's attributes hold fewer vertices than its {} positions",
                                   *position_count));
    if (*position_count > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max()))
      reject(logger(), "A primitive holds too many vertices");
    p.vertex_count = static_cast<std::uint32_t>(*position_count);
  }

  if (primitive.material >= 0) {
    if (!gltf::in_range(materials, primitive.material))
      reject(logger(), fmt::format("Material {} of a primitive does not exist", primitive.material));
    p.material = materials[static_cast<std::size_t>(primitive.material)];
  } else {
    if (materials.empty()) fatal("No default material found!");
    // Without a material of its own, a primitive takes the last material of the list; an empty
    // list stops with fatal.
    p.material = materials.back();
  }

  p.vao.unbind();

  // A negative mode means unset and becomes triangles. The glTF modes 0 to 6 have the same values
  // as the GL draw modes, so only the upper bound needs checking.
  const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
  if (mode > static_cast<int>(RenderMode::TriangleFan))
    reject(logger(), fmt::format("Primitive mode {} is no draw mode", mode));
  p.render_mode = static_cast<RenderMode>(mode);
  return p;
}

void Primitive::draw(DeferredPbrGeometryShader& shader) const {
  vao.bind();
  // The program must be in use before the material's uniforms are set on it.
  shader.program.use();
  shader.set_material(*material);
  const auto mode = static_cast<GLenum>(render_mode);
  // The indexed draw passes a null offset, so it starts at the beginning of the element buffer
  // recorded in the vertex array.
  if (index_count)
    glDrawElements(mode, static_cast<GLsizei>(*index_count), index_type, nullptr);
  else if (vertex_count > 0)
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertex_count));
  vao.unbind();
}

Mesh Mesh::from_gltf(const tinygltf::Mesh& mesh, const tinygltf::Model& model,
                     const std::vector<std::shared_ptr<const PbrMaterial>>& materials) {
  Mesh result;
  // An empty glTF name leaves the optional empty rather than holding an empty string.
  if (!mesh.name.empty()) result.name = mesh.name;
  for (const auto& primitive : mesh.primitives)
    result.primitives.push_back(std::make_shared<const Primitive>(Primitive::from_gltf(primitive, model, materials)));
  return result;
}

void Mesh::draw(DeferredPbrGeometryShader& shader) const {
  for (const auto& primitive : primitives) primitive->draw(shader);
}

// "?" covers any value outside the seven named modes.
std::string_view to_string(RenderMode mode) {
  switch (mode) {
    case RenderMode::Points: return "Points";
    case RenderMode::Lines: return "Lines";
    case RenderMode::LineLoop: return "LineLoop";
    case RenderMode::LineStrip: return "LineStrip";
    case RenderMode::Triangles: return "Triangles";
    case RenderMode::TriangleStrip: return "TriangleStrip";
    case RenderMode::TriangleFan: return "TriangleFan";
  }
  return "?";
}

std::string Primitive::to_string() const {
  return fmt::format(
      "Primitive {{ vao: {}, position_buffer: {}, normal_buffer: {}, uv_buffer: {}, index_buffer: {}, "
      "index_type: {}, index_count: {}, vertex_count: {}, material: {}, render_mode: {} }}",
      vao.to_string(), position_buffer.to_string(), normal_buffer.to_string(), uv_buffer.to_string(),
      index_buffer.to_string(), index_type, optional_text(index_count), vertex_count, debug_text(material),
      veltrane::to_string(render_mode));
}

std::string Mesh::to_string() const {
  return fmt::format("Mesh {{ name: {}, primitives: {} }}", optional_text(name), list_text(primitives));
}

}  // namespace veltrane
