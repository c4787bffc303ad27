/*
 * Builds indexed triangle meshes from position, normal, uv and index lists, including a generated
 * cube. The constructor creates four static buffers, then binds the vertex array and uploads each
 * attribute to locations 0, 1 and 2, and the indices, while it is bound, so all are recorded in
 * it. It unbinds the array before the buffers. draw rebinds the array, draws the index count the
 * buffer reports and unbinds.
 */
#include "mesh/simple.hpp"

#include <array>

#include "core/release.hpp"
#include "core/log.hpp"

namespace veltrane {

namespace {
const std::shared_ptr<spdlog::logger>& logger() {
  static const auto instance = logging::get("veltrane::mesh::simple");
  return instance;
}

template <class T>
BufferObject<T> make_buffer(const char* line, GLenum target) {
  VLOG_TRACE(logger(), "{}", line);
  return BufferObject<T>(target, GL_STATIC_DRAW);
}

template <class T>
void upload_attribute(BufferObject<T>& buffer, std::span<const T> data, GLuint location) {
  buffer.upload(data);
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, sizeof(T) / sizeof(float), GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Faces +Z, +X, -Z, -X, +Y, -Y, four vertices each; per face the corners
// (-,+), (+,+), (+,-), (-,-) as seen from outside, with uvs (0,1) (1,1) (1,0) (0,0).
constexpr glm::vec3 CUBE_POSITIONS[] = {
    {-1, 1, 1},   {1, 1, 1},   {1, -1, 1},   {-1, -1, 1},    // +Z
    {1, 1, 1},    {1, 1, -1},  {1, -1, -1},  {1, -1, 1},     // +X
    {1, 1, -1},   {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},    // -Z
    {-1, 1, -1},  {-1, 1, 1},  {-1, -1, 1},  {-1, -1, -1},   // -X
    {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},    {-1, 1, 1},     // +Y
    {-1, -1, 1},  {1, -1, 1},  {1, -1, -1},  {-1, -1, -1},   // -Y
};
constexpr glm::vec3 CUBE_FACE_NORMALS[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
constexpr glm::vec2 CUBE_FACE_UVS[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

constexpr std::size_t CUBE_FACES = 6;

constexpr auto cube_normals() {
  std::array<glm::vec3, CUBE_FACES * 4> normals{};
  // Each face owns four consecutive vertices, so vertex i takes the normal of face i / 4; vertex 9
  // gets face 2's (0, 0, -1).
  for (std::size_t i = 0; i < normals.size(); ++i) normals[i] = CUBE_FACE_NORMALS[i / 4];
  return normals;
}
constexpr auto cube_uvs() {
  std::array<glm::vec2, CUBE_FACES * 4> uvs{};
  // Corners repeat per face, so vertex i takes uv i % 4; vertex 9 gets (1, 1).
  for (std::size_t i = 0; i < uvs.size(); ++i) uvs[i] = CUBE_FACE_UVS[i % 4];
  return uvs;
}
constexpr auto cube_indices() {
  std::array<std::uint32_t, CUBE_FACES * 6> indices{};
  // Each face is two triangles over its four corners, 2,1,0 and 0,3,2, and face k adds 4k; index
  // 13 is 4 * 2 + face_corners[1] = 9.
  constexpr std::uint32_t face_corners[] = {2, 1, 0, 0, 3, 2};
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<std::uint32_t>(4 * (i / 6)) + face_corners[i % 6];
  return indices;
}
}  // namespace

static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::vec2) == 8, "attributes are tightly packed floats");

SimpleMesh::SimpleMesh(std::string name, std::span<const glm::vec3> positions, std::span<const glm::vec3> normals,
                       std::span<const glm::vec2> uvs, std::span<const std::uint32_t> indices)
    : name_(std::move(name)),
      position_buffer_(make_buffer<glm::vec3>("Setting up position buffer...", GL_ARRAY_BUFFER)),
      normal_buffer_(make_buffer<glm::vec3>("Setting up normal buffer...", GL_ARRAY_BUFFER)),
      uv_buffer_(make_buffer<glm::vec2>("Setting up uv buffer...", GL_ARRAY_BUFFER)),
      index_buffer_(make_buffer<std::uint32_t>("Setting up index buffer...", GL_ELEMENT_ARRAY_BUFFER)) {
  vao_.bind();
  upload_attribute(position_buffer_, positions, 0);
  upload_attribute(normal_buffer_, normals, 1);
  upload_attribute(uv_buffer_, uvs, 2);
  index_buffer_.upload(indices);
  vao_.unbind();
  position_buffer_.unbind();
  normal_buffer_.unbind();
  uv_buffer_.unbind();
  index_buffer_.unbind();
}

// The tables are built at compile time and stored statically, so the spans handed to the
// constructor stay valid while it copies them.
SimpleMesh SimpleMesh::cube() {
  static constexpr auto normals = cube_normals();
  static constexpr auto uvs = cube_uvs();
  static constexpr auto indices = cube_indices();
  return SimpleMesh("Cube", CUBE_POSITIONS, normals, uvs, indices);
}

SimpleMesh::~SimpleMesh() {
  release_in_order(name_, vao_, position_buffer_, normal_buffer_, index_buffer_, uv_buffer_);
}

void SimpleMesh::draw() const {
  vao_.bind();
  // A buffer that reports no length draws zero indices.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(index_buffer_.len().value_or(0)), GL_UNSIGNED_INT, nullptr);
  vao_.unbind();
}

}  // namespace veltrane
