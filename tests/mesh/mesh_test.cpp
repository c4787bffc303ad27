/*
 * Checks ScreenTriangle and SimpleMesh against the GL context of each test. Each must issue its GL
 * calls and log lines in a set order, upload the expected vertex and index data, and wire each
 * attribute to its own buffer in the vertex array. Each must also delete its objects vertex array
 * first. Helpers read state back from the driver rather than from the wrappers, and a render test
 * checks that the screen triangle fills a 1920x1080 target. The cube test compares the uploaded
 * data with a copy of its table and checks every triangle's winding.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "buffer/frame_buffer.hpp"
#include "buffer/texture.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::GlCallRecorder;

GLint gl_integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Reads back the first count elements of a buffer through direct state access, so no buffer
// binding changes.
template <class T>
std::vector<T> buffer_contents(GLuint buffer, std::size_t count) {
  std::vector<T> out(count);
  glGetNamedBufferSubData(buffer, 0, static_cast<GLsizeiptr>(count * sizeof(T)), out.data());
  return out;
}

struct Attribute {
  GLint enabled, size, type, stride, buffer;
  bool operator==(const Attribute&) const = default;
};

// Gathers one attribute's enabled flag, component count, type, stride and source buffer; a stride
// of 0 means tightly packed.
Attribute attribute(const VertexArrayObject& vao, GLuint location) {
  Attribute a{};
  glGetVertexArrayIndexediv(vao.handle(), location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
  glGetVertexArrayIndexediv(vao.handle(), location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
  glGetVertexArrayIndexediv(vao.handle(), location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
  glGetVertexArrayIndexediv(vao.handle(), location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
  // This query reads from the bound vertex array, so the array is bound around it.
  vao.bind();
  glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
  vao.unbind();
  return a;
}

GLint element_buffer(const VertexArrayObject& vao) {
  GLint buffer = 0;
  glGetVertexArrayiv(vao.handle(), GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
  return buffer;
}

class MeshTest : public testing::GlTest {
 protected:
  // Raises these loggers to trace for the fixture's lifetime so the setup messages below are
  // captured.
  const testing::LogLevel traced_{
      {"veltrane::mesh::screen_triangle", "veltrane::mesh::simple", "veltrane::buffer::buffer_object"},
      spdlog::level::trace};
};

TEST_F(MeshTest, ScreenTriangleIsBuiltInOrder) {
  testing::LogCapture log;
  GlCallRecorder recorder;
  ScreenTriangle triangle;
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"glGenVertexArrays", "glGenBuffers", "glGenBuffers", "glBindVertexArray",
                                      "glBindBuffer", "glBufferData", "glEnableVertexAttribArray",
                                      "glVertexAttribPointer", "glBindBuffer", "glBufferData",
                                      "glBindVertexArray", "glBindBuffer", "glBindBuffer"}));
  // Both buffers are created first, then each is uploaded and bound in turn, then both are
  // unbound, matching the GL call order above.
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"Setting up position buffer...", "Creating VBO...",
                                      "Setting up index buffer...", "Creating VBO...",
                                      "Uploading data (with length 3) to VBO...", "Binding VBO...",
                                      "Uploading data (with length 3) to VBO...", "Binding VBO...",
                                      "Unbinding VBO...", "Unbinding VBO..."}));
  EXPECT_EQ(log.lines().at(0).logger, "veltrane::mesh::screen_triangle");
  // 24 bytes are three vec2 positions of 8 bytes each; 12 bytes are three 32-bit indices.
  EXPECT_EQ(recorder.named("glBufferData").at(0).args.at(1), 24);
  EXPECT_EQ(recorder.named("glBufferData").at(1).args.at(1), 12);

  // Corners at -1 and 3 make one triangle that covers the whole -1..1 clip square, with its long
  // edge passing through (1, 1).
  EXPECT_EQ(buffer_contents<glm::vec2>(triangle.position_buffer().handle(), 3),
            (std::vector<glm::vec2>{{-1, -1}, {3, -1}, {-1, 3}}));
  EXPECT_EQ(buffer_contents<std::uint32_t>(triangle.index_buffer().handle(), 3),
            (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(attribute(triangle.vao(), 0),
            (Attribute{1, 2, GL_FLOAT, 0, static_cast<GLint>(triangle.position_buffer().handle())}));
  // Only location 0 is used; location 1 must stay disabled.
  EXPECT_EQ(attribute(triangle.vao(), 1).enabled, 0);
  EXPECT_EQ(element_buffer(triangle.vao()), static_cast<GLint>(triangle.index_buffer().handle()));
  EXPECT_EQ(gl_integer(GL_VERTEX_ARRAY_BINDING), 0);
}

TEST_F(MeshTest, ScreenTriangleDrawsThreeIndicesAndStaysBound) {
  ScreenTriangle triangle;
  GlCallRecorder recorder;
  triangle.draw();
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glBindVertexArray", "glDrawElements"}));
  // Recorded arguments are doubles, so the enum values and the null index offset compare as
  // numbers.
  EXPECT_EQ(recorder.named("glDrawElements").at(0).args, (std::vector<double>{GL_TRIANGLES, 3, GL_UNSIGNED_INT, 0}));
  // Unlike SimpleMesh, the triangle leaves its vertex array bound after drawing.
  EXPECT_EQ(gl_integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(triangle.vao().handle()));
}

GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  EXPECT_EQ(ok, GL_TRUE);
  return shader;
}

// A program that writes 1 wherever the screen triangle covers a pixel.
GLuint coverage_program() {
  const GLuint vertex = compile(GL_VERTEX_SHADER,
                                "#version 460 core\nlayout(location = 0) in vec2 position;\n"
                                "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
  const GLuint fragment = compile(GL_FRAGMENT_SHADER,
                                  "#version 460 core\nlayout(location = 0) out float covered;\n"
                                  "void main() { covered = 1.0; }\n");
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Once linked, the program keeps the stages it needs, so the shader objects can be flagged for
  // deletion at once.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  return program;
}

TEST_F(MeshTest, ScreenTriangleCoversEveryPixelOfAFullHdViewport) {
  constexpr int width = 1920, height = 1080;
  Texture target(TextureTarget::Texture2D);
  // One byte per pixel, so an uncovered pixel reads 0 and a covered one reads 255.
  target.allocate_2d(GL_R8, width, height, GL_RED, GL_UNSIGNED_BYTE);
  FrameBuffer frame_buffer;
  frame_buffer.attach(target, Attachment::Color(0), GL_FRAMEBUFFER);
  frame_buffer.update_draw_buffers();
  ScreenTriangle triangle;
  const GLuint program = coverage_program();

  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // With back faces culled, a triangle wound clockwise on screen would draw nothing and every
  // pixel would stay 0.
  glEnable(GL_CULL_FACE);  // culls back faces: the triangle must face the viewer
  glUseProgram(program);
  triangle.draw();
  glUseProgram(0);
  glDisable(GL_CULL_FACE);

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  // Pack alignment 1 makes the readback tightly packed to match the buffer's size; 4 is the GL
  // default and is put back for later tests.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTextureImage(target.handle(), 0, GL_RED, GL_UNSIGNED_BYTE, static_cast<GLsizei>(pixels.size()),
                    pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glDeleteProgram(program);
  const auto uncovered = std::count(pixels.begin(), pixels.end(), std::uint8_t{0});
  EXPECT_EQ(uncovered, 0);
  // The fragment's 1.0 is stored as 255 in the normalised 8-bit target; the first and last pixels
  // are opposite corners of the viewport.
  EXPECT_EQ(pixels.front(), 255);
  EXPECT_EQ(pixels.back(), 255);
}

// The cube's vertices as its table gives them: position, normal, uv.
struct CubeVertex {
  glm::vec3 position, normal;
  glm::vec2 uv;
};
// Four vertices per face, each with the face's own normal, so the cube has 24 vertices rather than
// 8; the faces run +z, +x, -z, -x, +y, -y.
const CubeVertex CUBE[24] = {
    {{-1, 1, 1}, {0, 0, 1}, {0, 1}},     {{1, 1, 1}, {0, 0, 1}, {1, 1}},
    {{1, -1, 1}, {0, 0, 1}, {1, 0}},     {{-1, -1, 1}, {0, 0, 1}, {0, 0}},
    {{1, 1, 1}, {1, 0, 0}, {0, 1}},      {{1, 1, -1}, {1, 0, 0}, {1, 1}},
    {{1, -1, -1}, {1, 0, 0}, {1, 0}},    {{1, -1, 1}, {1, 0, 0}, {0, 0}},
    {{1, 1, -1}, {0, 0, -1}, {0, 1}},    {{-1, 1, -1}, {0, 0, -1}, {1, 1}},
    {{-1, -1, -1}, {0, 0, -1}, {1, 0}},  {{1, -1, -1}, {0, 0, -1}, {0, 0}},
    {{-1, 1, -1}, {-1, 0, 0}, {0, 1}},   {{-1, 1, 1}, {-1, 0, 0}, {1, 1}},
    {{-1, -1, 1}, {-1, 0, 0}, {1, 0}},   {{-1, -1, -1}, {-1, 0, 0}, {0, 0}},
    {{-1, 1, -1}, {0, 1, 0}, {0, 1}},    {{1, 1, -1}, {0, 1, 0}, {1, 1}},
    {{1, 1, 1}, {0, 1, 0}, {1, 0}},      {{-1, 1, 1}, {0, 1, 0}, {0, 0}},
    {{-1, -1, 1}, {0, -1, 0}, {0, 1}},   {{1, -1, 1}, {0, -1, 0}, {1, 1}},
    {{1, -1, -1}, {0, -1, 0}, {1, 0}},   {{-1, -1, -1}, {0, -1, 0}, {0, 0}},
};

TEST_F(MeshTest, CubeHoldsItsTable) {
  const auto cube = SimpleMesh::cube();
  EXPECT_EQ(cube.name(), "Cube");
  const auto positions = buffer_contents<glm::vec3>(cube.position_buffer().handle(), 24);
  const auto normals = buffer_contents<glm::vec3>(cube.normal_buffer().handle(), 24);
  const auto uvs = buffer_contents<glm::vec2>(cube.uv_buffer().handle(), 24);
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(positions[i], CUBE[i].position) << "vertex " << i;
    EXPECT_EQ(normals[i], CUBE[i].normal) << "vertex " << i;
    EXPECT_EQ(uvs[i], CUBE[i].uv) << "vertex " << i;
  }
  // len counts elements: 24 vertices and 36 indices, two triangles for each of six faces.
  EXPECT_EQ(cube.position_buffer().len(), 24u);
  EXPECT_EQ(cube.index_buffer().len(), 36u);
  const auto indices = buffer_contents<std::uint32_t>(cube.index_buffer().handle(), 36);
  // Faces 0, 1 and 5 are checked to split their vertices 4f to 4f+3 as 4f+2, 4f+1, 4f and 4f,
  // 4f+3, 4f+2.
  EXPECT_EQ(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 12),
            (std::vector<std::uint32_t>{2, 1, 0, 0, 3, 2, 6, 5, 4, 4, 7, 6}));
  EXPECT_EQ(std::vector<std::uint32_t>(indices.end() - 6, indices.end()),
            (std::vector<std::uint32_t>{22, 21, 20, 20, 23, 22}));

  // Every triangle winds counter-clockwise seen from outside: its geometric
  // normal points along the face normal, away from the centre.
  for (std::size_t t = 0; t < 12; ++t) {
    const auto& a = CUBE[indices[3 * t]];
    const auto& b = CUBE[indices[3 * t + 1]];
    const auto& c = CUBE[indices[3 * t + 2]];
    // The cross product of two edges points out of the side from which the triangle appears
    // counter-clockwise.
    const auto winding = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(glm::dot(winding, a.normal), 0.0f) << "triangle " << t;
    // The sum of the three positions is three times the centroid; with the cube centred on the
    // origin, a positive dot means the winding points outward.
    EXPECT_GT(glm::dot(winding, a.position + b.position + c.position), 0.0f) << "triangle " << t;
    // a and c sharing a normal keeps each triangle's first and last corners on one face.
    EXPECT_EQ(a.normal, c.normal);
  }
}

TEST_F(MeshTest, SimpleMeshIsBuiltInOrderWithThreeAttributes) {
  testing::LogCapture log;
  GlCallRecorder recorder;
  const auto cube = SimpleMesh::cube();
  const auto names = recorder.names();
  // Four buffers, for position, normal, uv and index, are generated before the vertex array is
  // first bound.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
            (std::vector<std::string>{"glGenVertexArrays", "glGenBuffers", "glGenBuffers", "glGenBuffers",
                                      "glGenBuffers", "glBindVertexArray"}));
  std::vector<double> data_sizes;
  for (const auto& call : recorder.named("glBufferData")) data_sizes.push_back(call.args.at(1));
  // 24 vec3 of 12 bytes for positions and normals, 24 vec2 of 8 bytes for uvs, and 36 indices of 4
  // bytes.
  EXPECT_EQ(data_sizes, (std::vector<double>{24 * 12, 24 * 12, 24 * 8, 36 * 4}));
  std::vector<std::string> setup_lines;
  for (const auto& line : log.lines())
    if (line.logger == "veltrane::mesh::simple") setup_lines.push_back(line.message);
  EXPECT_EQ(setup_lines, (std::vector<std::string>{"Setting up position buffer...", "Setting up normal buffer...",
                                                   "Setting up uv buffer...", "Setting up index buffer..."}));
  EXPECT_EQ(log.messages().back(), "Unbinding VBO...");

  EXPECT_EQ(attribute(cube.vao(), 0),
            (Attribute{1, 3, GL_FLOAT, 0, static_cast<GLint>(cube.position_buffer().handle())}));
  EXPECT_EQ(attribute(cube.vao(), 1),
            (Attribute{1, 3, GL_FLOAT, 0, static_cast<GLint>(cube.normal_buffer().handle())}));
  EXPECT_EQ(attribute(cube.vao(), 2), (Attribute{1, 2, GL_FLOAT, 0, static_cast<GLint>(cube.uv_buffer().handle())}));
  EXPECT_EQ(element_buffer(cube.vao()), static_cast<GLint>(cube.index_buffer().handle()));
  // Construction leaves no array buffer bound.
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
}

TEST_F(MeshTest, SimpleMeshDrawsEveryIndexAndUnbinds) {
  const auto cube = SimpleMesh::cube();
  GlCallRecorder recorder;
  cube.draw();
  // SimpleMesh binds its vertex array, draws and unbinds, leaving binding 0, unlike the screen
  // triangle.
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glBindVertexArray", "glDrawElements", "glBindVertexArray"}));
  EXPECT_EQ(recorder.named("glDrawElements").at(0).args, (std::vector<double>{GL_TRIANGLES, 36, GL_UNSIGNED_INT, 0}));
  EXPECT_EQ(gl_integer(GL_VERTEX_ARRAY_BINDING), 0);
}

TEST_F(MeshTest, SimpleMeshDrawsWhatItsIndexListHolds) {
  const glm::vec3 positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const glm::vec2 uvs[] = {{0, 0}, {1, 0}, {0, 1}};
  const std::uint32_t indices[] = {0, 1, 2, 2, 1, 0};
  // The positions also serve as normals; only the six-entry index list matters, because the draw
  // count must follow it rather than the vertex count of 3.
  const SimpleMesh mesh("Probe", positions, positions, uvs, indices);
  GlCallRecorder recorder;
  mesh.draw();
  EXPECT_EQ(recorder.named("glDrawElements").at(0).args.at(1), 6);
}

TEST_F(MeshTest, ReleaseDeletesTheVertexArrayFirstThenTheBuffers) {
  std::vector<GLuint> handles;
  GlCallRecorder recorder;
  {
    ScreenTriangle triangle;
    auto cube = SimpleMesh::cube();
    handles = {triangle.position_buffer().handle(), triangle.index_buffer().handle(),
               cube.position_buffer().handle(),     cube.normal_buffer().handle(),
               cube.uv_buffer().handle(),           cube.index_buffer().handle()};
    GLuint vaos[] = {triangle.vao().handle(), cube.vao().handle()};
    handles.insert(handles.end(), vaos, vaos + 2);
    // Moving out of cube leaves it empty; moved and the triangle still own all six buffers and
    // both arrays.
    const auto moved = std::move(cube);
    recorder.clear();
  }
  // Locals are destroyed in reverse order: moved first, then the emptied cube, then the triangle;
  // each owner deletes its array before its buffers.
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"glDeleteVertexArrays", "glDeleteBuffers", "glDeleteBuffers",
                                      "glDeleteBuffers", "glDeleteBuffers", "glDeleteVertexArrays",
                                      "glDeleteBuffers", "glDeleteBuffers"}))
      << "the moved cube first, then the triangle; the emptied cube deletes nothing";
  // After the scope every name is gone from the driver: handles 0 to 5 are buffers, and 6 and 7
  // are the arrays.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_FALSE(glIsBuffer(handles[i])) << i;
  EXPECT_FALSE(glIsVertexArray(handles[6]));
  EXPECT_FALSE(glIsVertexArray(handles[7]));
}

}  // namespace
}  // namespace veltrane
