/*
 * Checks that Primitive::from_gltf turns a glTF primitive into GL buffers, a vertex array, an
 * index setup, a render mode and a material. Each test assembles a tinygltf model with
 * GltfBuilder, builds it against the fixture's two materials, then reads the result back from live
 * GL state. GlCallRecorder captures the GL calls a build or release makes, and LogCapture captures
 * log lines. Two parameterised suites run the upload for both index widths and a table of inputs
 * that must stop the build with an exact message.
 */
#include "mesh/primitive.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "gltf_builder/gltf_builder.hpp"
#include "shader/pbr/material.hpp"
#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::fatal_message;
using testing::GlCall;
using testing::GlCallRecorder;
using tools::GltfBuilder;
using testing::LogCapture;

// Fixture shared by every suite here; the helpers read GL state directly, so results do not depend
// on how Primitive reports itself.
class PrimitiveTest : public testing::GlTest {
 protected:
  // Index 0 has roughness 0.9 and the last entry is the default; a primitive with no material must
  // get back(), material 2 is out of range and an empty list is fatal.
  std::vector<std::shared_ptr<const PbrMaterial>> materials{
      std::make_shared<const PbrMaterial>(PbrMaterial{.roughness = 0.9f}),
      std::make_shared<const PbrMaterial>(PbrMaterial::default_material())};

  // Passes the builder's model and the fixture's current materials, so tests that edit either one
  // beforehand see the change.
  Primitive build(const GltfBuilder& b, const tinygltf::Primitive& p) {
    return Primitive::from_gltf(p, b.model, materials);
  }

  // Starts at -1 so a query that writes nothing cannot pass for a zero-sized buffer.
  static GLint buffer_size(const BufferObject<std::uint8_t>& buffer) {
    GLint size = -1;
    glGetNamedBufferParameteriv(buffer.handle(), GL_BUFFER_SIZE, &size);
    return size;
  }

  // Attribute state of a vertex array: enabled, stride, offset, normalised.
  struct AttributeState {
    // integer reports whether the attribute was set up as an integer pointer rather than a float
    // one.
    GLint enabled, stride, normalized, integer;
    // With a buffer bound, the attribute "pointer" is a byte offset into it, so it is stored as an
    // integer.
    std::uintptr_t offset;
  };
  // The attribute queries read the currently bound vertex array, so it binds the primitive's array
  // first and restores 0 afterwards to leave bound_vertex_array checks unaffected.
  static AttributeState attribute(const Primitive& p, GLuint location) {
    AttributeState s{};
    glBindVertexArray(p.vao.handle());
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.enabled);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &s.normalized);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &s.integer);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    s.offset = reinterpret_cast<std::uintptr_t>(pointer);
    glBindVertexArray(0);
    return s;
  }

  // Lets tests confirm that building a primitive leaves no vertex array bound.
  static GLint bound_vertex_array() {
    GLint vao = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    return vao;
  }
};

// Sixteen floats make 64 bytes; each accessor reads two elements from the same view with stride
// 32, at offsets 0, 12 and 24.
TEST_F(PrimitiveTest, InterleavedAttributesShareOneWholeViewEach) {
  GltfBuilder b;
  // Two vertices of position, normal and uv: 32 bytes each.
  const std::vector<float> data = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0};
  // The third argument is the view's byte stride, which every attribute should inherit.
  const int view = b.view(data.data(), data.size() * 4, 32);
  tinygltf::Primitive p;
  // Accessor arguments are view, component type, element type, count and byte offset, as used
  // throughout this file.
  p.attributes = {{"POSITION", b.accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 2, 0)},
                  {"NORMAL", b.accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 2, 12)},
                  {"TEXCOORD_0", b.accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 2, 24)}};
  const Primitive primitive = build(b, p);
  EXPECT_EQ(bound_vertex_array(), 0);
  // Each attribute buffer holds the whole 64-byte view rather than its own slice; the accessor
  // offset moves into the attribute pointer instead.
  for (const auto* buffer : {&primitive.position_buffer, &primitive.normal_buffer, &primitive.uv_buffer})
    EXPECT_EQ(buffer_size(*buffer), 64);
  const std::uintptr_t offsets[] = {0, 12, 24};
  // Locations 0, 1 and 2 take position, normal and uv, in the same order as the offsets array.
  for (GLuint location = 0; location < 3; ++location) {
    const auto s = attribute(primitive, location);
    EXPECT_EQ(s.enabled, GL_TRUE) << location;
    EXPECT_EQ(s.stride, 32) << location;
    EXPECT_EQ(s.offset, offsets[location]) << location;
    EXPECT_EQ(s.normalized, GL_FALSE) << location;
  }
  // With no indices the count stays empty, while the type still reads GL_UNSIGNED_SHORT;
  // vertex_count comes from the two positions.
  EXPECT_FALSE(primitive.index_count);
  EXPECT_EQ(primitive.index_type, static_cast<GLenum>(GL_UNSIGNED_SHORT));
  EXPECT_EQ(primitive.vertex_count, 2u);
  EXPECT_EQ(primitive.render_mode, RenderMode::Triangles);
  EXPECT_EQ(primitive.material, materials.back()) << "no material: the default one";
}

// Only location 0 is fed; the normal and uv locations must stay disabled.
TEST_F(PrimitiveTest, PositionsOnlyLeaveTheOtherLocationsOffAndTheirBuffersEmpty) {
  GltfBuilder b;
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)}};
  // Material 0 selects the roughness-0.9 entry, and POINTS must map to RenderMode::Points.
  p.material = 0;
  p.mode = TINYGLTF_MODE_POINTS;
  const Primitive primitive = build(b, p);
  EXPECT_EQ(attribute(primitive, 1).enabled, GL_FALSE);
  EXPECT_EQ(attribute(primitive, 2).enabled, GL_FALSE);
  // Named but never filled.
  for (const auto* unused : {&primitive.normal_buffer, &primitive.uv_buffer}) {
    // The unused buffers have real handles but were never given data, so their length is empty.
    EXPECT_NE(unused->handle(), 0u);
    EXPECT_FALSE(unused->len());
  }
  EXPECT_EQ(primitive.material, materials[0]);
  EXPECT_EQ(primitive.render_mode, RenderMode::Points);
}

// Unsigned short uvs flagged normalised should arrive as floats with 65535 read as 1.0, not as raw
// integers.
TEST_F(PrimitiveTest, IntegerTexCoordsReachTheFloatInputConvertedAndNormalised) {
  GltfBuilder b;
  const std::vector<std::uint16_t> uvs = {0, 65535, 65535, 0, 0, 0};
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)},
                  {"TEXCOORD_0", b.values(uvs, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC2, 2)}};
  // back() is the uv accessor because the braced list creates POSITION's accessor first.
  b.model.accessors.back().normalized = true;
  const Primitive primitive = build(b, p);
  const auto s = attribute(primitive, 2);
  EXPECT_EQ(s.integer, GL_FALSE) << "a float shader input must not get an integer pointer";
  EXPECT_EQ(s.normalized, GL_TRUE);
}

// One row per index width: glTF component type, byte width, expected GL type, expected type name
// in to_string, and whether a length log line appears.
struct IndexCase {
  int component_type;
  std::size_t bytes;
  GLenum gl_type;
  std::string_view element_type;  // the index buffer's, as its text form names it
  bool length_line;               // whether the upload logs its length
  // Lets gtest print a row as "16-bit indices" or "32-bit indices" instead of raw bytes.
  friend void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.bytes * 8 << "-bit indices"; }
};

class PrimitiveIndices : public PrimitiveTest, public ::testing::WithParamInterface<IndexCase> {};

// The view holds six indices of the row's width; the accessor starts one index in, so it must
// upload exactly {2, 0, 1}.
TEST_P(PrimitiveIndices, UploadExactlyTheAccessorsIndices) {
  const auto& c = GetParam();
  GltfBuilder b;
  // Six indices in the view; the accessor takes the three from the second on.
  const std::vector<std::uint32_t> wide = {9, 2, 0, 1, 9, 9};
  std::vector<unsigned char> bytes(wide.size() * c.bytes);
  // Copies the first c.bytes bytes of each 32-bit value, which on a little-endian host are its low
  // bytes, giving the same small values at either width.
  for (std::size_t i = 0; i < wide.size(); ++i) std::memcpy(&bytes[i * c.bytes], &wide[i], c.bytes);
  const int view = b.view(bytes.data(), bytes.size());
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)}};
  // The offset of one index skips the leading 9; any 9 that got read would exceed the 3 vertices
  // and be rejected.
  p.indices = b.accessor(view, c.component_type, TINYGLTF_TYPE_SCALAR, 3, c.bytes);
  // Raises the buffer logger to trace so the upload's length line can be captured, and starts
  // recording just before the build so only its GL calls count.
  const testing::LogLevel traced({"veltrane::buffer::buffer_object"}, spdlog::level::trace);
  const LogCapture log;
  GlCallRecorder recorder;
  const Primitive primitive = build(b, p);
  EXPECT_EQ(primitive.index_type, c.gl_type);
  ASSERT_TRUE(primitive.index_count);
  EXPECT_EQ(*primitive.index_count, 3u);
  // The buffer counts indices of either width.
  EXPECT_EQ(primitive.index_buffer.len(), 3u);
  // The numbers in the text are the decimal forms of GL_ELEMENT_ARRAY_BUFFER and GL_STATIC_DRAW,
  // matching the recorded calls checked below.
  EXPECT_NE(primitive.to_string().find(fmt::format("index_buffer: BufferObject {{ handle: {}, target: 34963, "
                                                   "usage_hint: 35044, len: Some(3), phantom: {} }}",
                                                   primitive.index_buffer.handle(), c.element_type)),
            std::string::npos)
      << primitive.to_string();
  // One bind and one upload of the three indices on the element target; only
  // 16-bit indices log their length.
  std::vector<GlCall> element_calls;
  // Keeps only the binds and uploads whose first argument is the element target, leaving out
  // vertex attribute traffic.
  for (const auto& call : recorder.calls())
    if ((call.name == "glBindBuffer" || call.name == "glBufferData") && call.args.at(0) == GL_ELEMENT_ARRAY_BUFFER)
      element_calls.push_back(call);
  // Exactly one bind of the index buffer followed by one upload of 3 × width bytes (6 or 12), with
  // non-null data and static usage.
  ASSERT_EQ(element_calls.size(), 2u);
  EXPECT_EQ(element_calls[0].name, "glBindBuffer");
  EXPECT_EQ(element_calls[0].args.at(1), primitive.index_buffer.handle());
  EXPECT_EQ(element_calls[1].name, "glBufferData");
  EXPECT_EQ(element_calls[1].args.at(1), static_cast<double>(3 * c.bytes));
  EXPECT_NE(element_calls[1].args.at(2), 0) << "data";
  EXPECT_EQ(element_calls[1].args.at(3), GL_STATIC_DRAW);
  // Whether the length line appears is a property of each row: true for 16-bit indices, false for
  // 32-bit ones.
  EXPECT_EQ(log.contains("Uploading data (with length 3) to VBO..."), c.length_line);
  GLint size = 0;
  glGetNamedBufferParameteriv(primitive.index_buffer.handle(), GL_BUFFER_SIZE, &size);
  ASSERT_EQ(size, static_cast<GLint>(3 * c.bytes));
  std::vector<unsigned char> uploaded(3 * c.bytes);
  // Reads the buffer back and compares it with the source bytes from the second index to the
  // fourth, byte for byte.
  glGetNamedBufferSubData(primitive.index_buffer.handle(), 0, size, uploaded.data());
  EXPECT_EQ(uploaded, std::vector<unsigned char>(bytes.begin() + c.bytes, bytes.begin() + 4 * c.bytes));
  // The vertex array records the element buffer.
  GLint element_buffer = 0;
  // The element binding lives in the vertex array, so binding the array alone is enough to draw
  // indexed.
  glGetVertexArrayiv(primitive.vao.handle(), GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_buffer);
  EXPECT_EQ(static_cast<GLuint>(element_buffer), primitive.index_buffer.handle());
}

// The index buffer takes its width at the upload; the primitive still
// releases the vertex array, then each of its four buffers once.
TEST_P(PrimitiveIndices, ReleaseDeletesEveryBufferOnce) {
  const auto& c = GetParam();
  GltfBuilder b;
  const std::vector<std::uint32_t> wide = {0, 1, 2};
  std::vector<unsigned char> bytes(wide.size() * c.bytes);
  for (std::size_t i = 0; i < wide.size(); ++i) std::memcpy(&bytes[i * c.bytes], &wide[i], c.bytes);
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)}};
  // No byte offset here: the three indices 0, 1, 2 are read from the start of the view.
  p.indices = b.accessor(b.view(bytes.data(), bytes.size()), c.component_type, TINYGLTF_TYPE_SCALAR, 3);
  // Held in a unique_ptr so that reset() destroys it while the recorder is capturing.
  auto primitive = std::make_unique<Primitive>(build(b, p));
  // Handles are saved first because they cannot be read once the primitive is gone.
  const GLuint buffers[] = {primitive->position_buffer.handle(), primitive->normal_buffer.handle(),
                            primitive->uv_buffer.handle(), primitive->index_buffer.handle()};
  GlCallRecorder recorder;
  primitive.reset();
  // One vertex-array delete followed by four buffer deletes, in that order, with no other GL
  // calls.
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glDeleteVertexArrays", "glDeleteBuffers", "glDeleteBuffers",
                                                        "glDeleteBuffers", "glDeleteBuffers"}));
  for (const GLuint buffer : buffers) EXPECT_EQ(glIsBuffer(buffer), GL_FALSE) << buffer;
}

// Test names become "16_bit" and "32_bit" from the row's byte width.
INSTANTIATE_TEST_SUITE_P(Types, PrimitiveIndices,
                         ::testing::Values(IndexCase{TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 2, GL_UNSIGNED_SHORT,
                                                     detail::type_name<std::uint16_t>(), true},
                                           IndexCase{TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 4, GL_UNSIGNED_INT,
                                                     detail::type_name<std::uint32_t>(), false}),
                         [](const auto& info) { return std::to_string(info.param.bytes * 8) + "_bit"; });

// make edits the builder or primitive after the base positions exist; logged says whether the last
// captured line is an error carrying exactly the message.
struct RejectCase {
  std::string name;
  std::function<void(GltfBuilder&, tinygltf::Primitive&)> make;
  std::string message;
  bool logged;
};

class PrimitiveRejects : public PrimitiveTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(PrimitiveRejects, StopWithTheirMessage) {
  GltfBuilder b;
  tinygltf::Primitive p;
  // The base positions are accessor 0 on view 0, over a buffer of 9 floats, that is 36 bytes; the
  // row messages rely on these numbers.
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)}};
  GetParam().make(b, p);
  const LogCapture log;
  // fatal_message runs the build and returns the text it stops with.
  EXPECT_EQ(fatal_message([&] { build(b, p); }), GetParam().message);
  // Only the final captured line is checked, and only an error-level line with the exact message
  // counts.
  const bool logged = !log.lines().empty() && log.lines().back().level == spdlog::level::err &&
                      log.lines().back().message == GetParam().message;
  EXPECT_EQ(logged, GetParam().logged);
}

// Four 32-bit values fill the 16-byte view, but the accessor reads three elements of the chosen
// component type; it becomes accessor 1.
void add_indices(GltfBuilder& b, tinygltf::Primitive& p, int component_type) {
  const std::vector<std::uint32_t> data = {0, 1, 2, 0};
  p.indices = b.accessor(b.view(data.data(), 16), component_type, TINYGLTF_TYPE_SCALAR, 3);
}

// 48 zero floats give a 192-byte view, so the NORMAL accessor's matrix type is the only thing that
// can fail.
void add_attribute(GltfBuilder& b, tinygltf::Primitive& p, int type) {
  const std::vector<float> data(16 * 3, 0.0f);
  p.attributes["NORMAL"] = b.accessor(b.view(data.data(), data.size() * 4), TINYGLTF_COMPONENT_TYPE_FLOAT, type, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimitiveRejects,
    ::testing::Values(
        RejectCase{"SignedByteIndices",
                   [](auto& b, auto& p) { add_indices(b, p, TINYGLTF_COMPONENT_TYPE_BYTE); },
                   "Signed Bytes are not supported as indices!", true},
        RejectCase{"UnsignedByteIndices",
                   [](auto& b, auto& p) { add_indices(b, p, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE); },
                   "Unsigned Bytes are not supported as indices!", true},
        RejectCase{"SignedShortIndices",
                   [](auto& b, auto& p) { add_indices(b, p, TINYGLTF_COMPONENT_TYPE_SHORT); },
                   "Signed Shorts are not supported as indices!", true},
        RejectCase{"FloatIndices",
                   [](auto& b, auto& p) { add_indices(b, p, TINYGLTF_COMPONENT_TYPE_FLOAT); },
                   "Floats are not supported as indices!", true},
        RejectCase{"Mat2Attribute", [](auto& b, auto& p) { add_attribute(b, p, TINYGLTF_TYPE_MAT2); },
                   "2x2 Matrices are not supported as input for mesh attributes!", true},
        RejectCase{"Mat3Attribute", [](auto& b, auto& p) { add_attribute(b, p, TINYGLTF_TYPE_MAT3); },
                   "3x3 Matrices are not supported as input for mesh attributes!", true},
        RejectCase{"Mat4Attribute", [](auto& b, auto& p) { add_attribute(b, p, TINYGLTF_TYPE_MAT4); },
                   "4x4 Matrices are not supported as input for mesh attributes!", true},
        RejectCase{"AttributeWithoutView",
                   [](auto& b, auto& p) {
                     // A view index of -1 means the accessor has no view; no error line is
                     // expected for this row.
                     p.attributes["NORMAL"] = b.accessor(-1, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
                   },
                   "No view for accessor", false},
        RejectCase{"IndicesWithoutView",
                   [](auto& b, auto& p) {
                     p.indices = b.accessor(-1, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3);
                   },
                   "No view for indices", false},
        RejectCase{"IndexBeyondTheVertices",
                   [](auto& b, auto& p) {
                     // Index 3 equals the vertex count of 3, one past the last valid vertex 2.
                     const std::vector<std::uint16_t> data = {0, 1, 3, 0};
                     p.indices = b.accessor(b.view(data.data(), 8), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                            TINYGLTF_TYPE_SCALAR, 3);
                   },
                   "Index 3 of accessor 1 is beyond the 3 vertices of its primitive", true},
        RejectCase{"AccessorPastItsView",
                   [](auto& b, auto& p) {
                     // Four elements of 12 bytes need 48 bytes, but view 0 holds only 36.
                     b.model.accessors[0].count = 4;
                   },
                   "Accessor 0 (4 elements of 12 bytes from 0) does not fit its buffer view 0 of 36 bytes", true},
        RejectCase{"ViewPastItsBuffer",
                   [](auto& b, auto& p) { b.model.bufferViews[0].byteOffset = 8; },
                   "Buffer view 0 (36 bytes from 8) does not fit its buffer of 36 bytes", true},
        RejectCase{"AccessorThatDoesNotExist", [](auto& b, auto& p) { p.attributes["NORMAL"] = 12; },
                   "Accessor 12 does not exist", true},
        RejectCase{"MaterialThatDoesNotExist", [](auto& b, auto& p) { p.material = 2; },
                   "Material 2 of a primitive does not exist", true},
        RejectCase{"NormalsFewerThanPositions",
                   [](auto& b, auto& p) {
                     // Six floats read as VEC3 give two normals, one fewer than the three
                     // positions.
                     p.attributes["NORMAL"] = b.floats({0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC3, 3);
                   },
                   "A primitive's attributes hold fewer vertices than its 3 positions", true}),
    [](const auto& info) { return info.param.name; });

// The reader keeps attributes sorted by name, so set 0 comes first and
// TEXCOORD_10 before TEXCOORD_2: only set 0 may reach the uv input.
TEST_F(PrimitiveTest, TexCoordSetZeroFeedsTheUvInputWhateverElseThePrimitiveCarries) {
  // Set 0 is read from byte 8 of its own view; the other sets are skipped even when they hold more
  // elements or use another component type.
  GltfBuilder b;
  // Set 0 starts 8 bytes into its view, behind two floats it must not read.
  const std::vector<float> set0 = {-1, -1, 0.25f, 0.5f, 0.75f, 1, 0, 0.125f};
  const int set0_view = b.view(set0.data(), set0.size() * 4);
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)},
                  {"TEXCOORD_0", b.accessor(set0_view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 3, 8)},
                  {"TEXCOORD_1", b.floats({9, 9, 9, 9, 9, 9}, TINYGLTF_TYPE_VEC2, 2)},
                  {"TEXCOORD_10", b.floats({8, 8, 8, 8, 8, 8}, TINYGLTF_TYPE_VEC2, 2)},
                  {"TEXCOORD_2", b.values(std::vector<std::uint16_t>{7, 7, 7, 7, 7, 7, 7, 7},
                                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC2, 2)}};
  const LogCapture log;
  const Primitive primitive = build(b, p);

  // The whole 32-byte view is uploaded, not the 24 bytes the accessor covers.
  ASSERT_EQ(buffer_size(primitive.uv_buffer), static_cast<GLint>(set0.size() * 4));
  std::vector<float> uploaded(set0.size());
  glGetNamedBufferSubData(primitive.uv_buffer.handle(), 0, static_cast<GLsizeiptr>(set0.size() * 4),
                          uploaded.data());
  EXPECT_EQ(uploaded, set0);
  const auto s = attribute(primitive, 2);
  EXPECT_EQ(s.enabled, GL_TRUE);
  // The skip becomes the attribute offset 8; stride 0 means tightly packed, since this view sets
  // no stride.
  EXPECT_EQ(s.offset, 8u);
  EXPECT_EQ(s.stride, 0);
  EXPECT_EQ(s.normalized, GL_FALSE);
  GLint type = 0;
  GLint source = 0;
  glBindVertexArray(primitive.vao.handle());
  glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
  // The buffer binding proves location 2 reads uv_buffer, with GL_FLOAT type matching set 0 rather
  // than set 2's shorts.
  glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
  glBindVertexArray(0);
  EXPECT_EQ(type, GL_FLOAT);
  EXPECT_EQ(static_cast<GLuint>(source), primitive.uv_buffer.handle());

  std::vector<std::string> info;
  for (const auto& line : log.lines())
    if (line.logger == "veltrane::mesh::primitive" && line.level == spdlog::level::info) info.push_back(line.message);
  // One info line for each of TEXCOORD_1, TEXCOORD_10 and TEXCOORD_2.
  EXPECT_EQ(info, std::vector<std::string>(3, "Texture coordinate sets other than TEXCOORD_0 are not supported! "
                                              "Skipping..."));
}

// Another set is not used as a fallback when set 0 is absent.
TEST_F(PrimitiveTest, ASecondTexCoordSetAloneLeavesTheUvInputOff) {
  GltfBuilder b;
  tinygltf::Primitive p;
  p.attributes = {{"POSITION", b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3)},
                  {"TEXCOORD_1", b.floats({0, 0, 1, 0, 0, 1}, TINYGLTF_TYPE_VEC2, 2)}};
  const Primitive primitive = build(b, p);
  EXPECT_EQ(attribute(primitive, 2).enabled, GL_FALSE);
  EXPECT_FALSE(primitive.uv_buffer.len());
}

// Even a primitive with no attributes stops when there is no material to fall back on.
TEST_F(PrimitiveTest, NoMaterialAtAllIsAStop) {
  GltfBuilder b;
  tinygltf::Primitive p;
  materials.clear();
  EXPECT_EQ(fatal_message([&] { build(b, p); }), "No default material found!");
}

// Five VEC4 attributes that are all skipped, with no POSITION, each log one info line.
TEST_F(PrimitiveTest, SkippedAttributesLogOneInfoLineEach) {
  GltfBuilder b;
  const std::vector<float> data(12, 0.0f);
  const int view = b.view(data.data(), data.size() * 4);
  tinygltf::Primitive p;
  // A name starting with "_" is logged as "Extras"; since "_" sorts after uppercase letters, its
  // line comes last.
  for (const char* semantic : {"COLOR_0", "TANGENT", "JOINTS_0", "WEIGHTS_0", "_TEMPERATURE"})
    p.attributes[semantic] = b.accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 3);
  const LogCapture log;
  const Primitive primitive = build(b, p);
  std::vector<std::string> info;
  for (const auto& line : log.lines())
    if (line.logger == "veltrane::mesh::primitive") info.push_back(line.message);
  // The reader keeps attributes sorted by name.
  EXPECT_EQ(info, (std::vector<std::string>{"Colors are not supported! Skipping...",
                                            "Joints are not supported! Skipping...",
                                            "Tangents are not supported! Skipping...",
                                            "Weights are not supported! Skipping...",
                                            "Extras are not supported! Skipping..."}));
  // None of the skipped attributes may occupy the position, normal or uv location.
  for (GLuint location = 0; location < 3; ++location) EXPECT_EQ(attribute(primitive, location).enabled, GL_FALSE);
}

}  // namespace
}  // namespace veltrane
