/*
 * Exercises BufferObject, a typed OpenGL buffer wrapper, and VertexArrayObject against a live
 * context. Each test checks the GL calls a method makes, its trace log lines, the binding state it
 * leaves and the element length it tracks. The length starts unset and is set by upload or
 * allocate. map refuses to run until then, and afterwards hands its callback a span of exactly
 * that many elements. GlCallRecorder and LogCapture only see what happens after they are made, so
 * tests create them after any setup whose calls should not count.
 */
#include "buffer/buffer_object.hpp"

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "buffer/vertex_array.hpp"
#include "gl_query.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::GlCallRecorder;

class BufferObjectTest : public testing::GlTest {
 protected:
  // Built with the buffer_object logger name and the trace level for every test in the fixture, so
  // the trace lines that LogCapture checks below are emitted.
  const testing::LogLevel traced_{{"veltrane::buffer::buffer_object"}, spdlog::level::trace};
};

// Reads the first count elements straight from the buffer by name, so no binding is needed; count
// * 4 is the byte size of that many uint32 values, e.g. 4 elements read 16 bytes.
std::vector<std::uint32_t> buffer_contents(const BufferObject<std::uint32_t>& buffer, std::size_t count) {
  std::vector<std::uint32_t> out(count);
  glGetNamedBufferSubData(buffer.handle(), 0, static_cast<GLsizeiptr>(count * 4), out.data());
  return out;
}

// Construction only generates a name: there is no bind, and len stays unset until upload or
// allocate gives the buffer a size.
TEST_F(BufferObjectTest, CreationBindsNothing) {
  testing::LogCapture log;
  GlCallRecorder recorder;
  BufferObject<float> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"glGenBuffers"});
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Creating VBO..."});
  EXPECT_EQ(buffer.len(), std::nullopt);
  EXPECT_EQ(buffer.target(), static_cast<GLenum>(GL_ARRAY_BUFFER));
  EXPECT_EQ(buffer.usage_hint(), static_cast<GLenum>(GL_STATIC_DRAW));
}

// The recorder and log capture are made after construction, so only upload's own work is seen: it
// logs the element count first, then binds, then calls glBufferData.
TEST_F(BufferObjectTest, UploadLogsBindsAndSizesByElement) {
  BufferObject<glm::vec2> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  const glm::vec2 data[] = {{1, 2}, {3, 4}, {5, 6}};
  testing::LogCapture log;
  GlCallRecorder recorder;
  buffer.upload(data);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"Uploading data (with length 3) to VBO...", "Binding VBO..."}));
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.level, spdlog::level::trace);
    EXPECT_EQ(line.logger, "veltrane::buffer::buffer_object");
  }
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glBindBuffer", "glBufferData"}));
  const auto data_call = recorder.named("glBufferData").at(0).args;
  EXPECT_EQ(data_call.at(0), GL_ARRAY_BUFFER);
  // Size is counted in bytes from elements: 3 glm::vec2 of two floats each are 3 * 8 = 24 bytes.
  EXPECT_EQ(data_call.at(1), 24);
  EXPECT_EQ(data_call.at(3), GL_STATIC_DRAW);
  EXPECT_EQ(buffer.len(), 3u);
  // Upload leaves the buffer bound to its target.
  EXPECT_EQ(testing::gl_integer(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer.handle()));
}

// allocate sizes storage without data, so it logs only the bind line and none about uploading.
TEST_F(BufferObjectTest, AllocateHasNoUploadLine) {
  BufferObject<std::uint32_t> buffer(GL_SHADER_STORAGE_BUFFER, GL_DYNAMIC_DRAW);
  testing::LogCapture log;
  GlCallRecorder recorder;
  buffer.allocate(5);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Binding VBO..."});
  // 5 uint32 elements are 5 * 4 = 20 bytes.
  EXPECT_EQ(recorder.named("glBufferData").at(0).args.at(1), 20);
  // The data pointer is recorded as 0, so storage is reserved but not filled.
  EXPECT_EQ(recorder.named("glBufferData").at(0).args.at(2), 0) << "no data";
  EXPECT_EQ(buffer.len(), 5u);
}

TEST_F(BufferObjectTest, UnbindClearsTheTarget) {
  BufferObject<std::uint32_t> buffer(GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW);
  // The element array binding is stored in the bound vertex array, so a VAO is bound first to hold
  // that binding, and it is unbound at the end.
  VertexArrayObject vao;
  vao.bind();
  buffer.bind();
  testing::LogCapture log;
  buffer.unbind();
  EXPECT_EQ(log.messages(), std::vector<std::string>{"Unbinding VBO..."});
  EXPECT_EQ(testing::gl_integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  vao.unbind();
}

TEST_F(BufferObjectTest, MapBeforeConfiguringMakesNoCall) {
  BufferObject<std::uint32_t> buffer(GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW);
  GlCallRecorder recorder;
  bool ran = false;
  // With len unset, map returns NotConfigured before any GL call and never runs the callback.
  const auto result = buffer.map(GL_MAP_WRITE_BIT, [&](std::span<std::uint32_t>) { ran = true; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().innermost(), "buffer has not been configured yet");
  EXPECT_FALSE(ran);
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(BufferObjectTest, MapHandsOverTheAllocatedElementsAndWritesThrough) {
  BufferObject<std::uint32_t> buffer(GL_SHADER_STORAGE_BUFFER, GL_DYNAMIC_DRAW);
  buffer.allocate(4);
  std::size_t seen = 0;
  // The span covers exactly the allocated length, and values written through it reach the buffer
  // once map has unmapped, as buffer_contents reads back.
  ASSERT_TRUE(buffer.map(GL_MAP_WRITE_BIT, [&](std::span<std::uint32_t> values) {
    seen = values.size();
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint32_t>(10 + i);
  }));
  EXPECT_EQ(seen, 4u);
  EXPECT_EQ(buffer_contents(buffer, 4), (std::vector<std::uint32_t>{10, 11, 12, 13}));
  EXPECT_EQ(testing::gl_integer(GL_SHADER_STORAGE_BUFFER_BINDING), static_cast<GLint>(buffer.handle()))
      << "the buffer stays bound";
}

// A second upload replaces the length rather than adding to it: 5 elements followed by 2 leaves
// len at 2, so map exposes only those two.
TEST_F(BufferObjectTest, SecondUploadChangesTheMappedLength) {
  BufferObject<std::uint32_t> buffer(GL_COPY_WRITE_BUFFER, GL_DYNAMIC_READ);
  buffer.upload(std::vector<std::uint32_t>{1, 2, 3, 4, 5});
  buffer.upload(std::vector<std::uint32_t>{7, 8});
  EXPECT_EQ(buffer.len(), 2u);
  GlCallRecorder recorder;
  std::vector<std::uint32_t> seen;
  ASSERT_TRUE(buffer.map(GL_MAP_READ_BIT | GL_MAP_WRITE_BIT, [&](std::span<std::uint32_t> values) {
    seen.assign(values.begin(), values.end());
  }));
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{7, 8}));
  const auto map_call = recorder.named("glMapBufferRange").at(0).args;
  // glMapBufferRange takes target, offset, length and access; here the length is 2 elements * 4
  // bytes = 8.
  EXPECT_EQ(map_call.at(2), 8) << "length in bytes";
  EXPECT_EQ(map_call.at(3), GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
}

// A refused mapping yields MapFailed, skips the callback and makes no unmap call, since nothing
// was mapped.
TEST_F(BufferObjectTest, RefusedMappingIsMapFailed) {
  BufferObject<std::uint32_t> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  buffer.allocate(2);
  expect_gl_error(GL_INVALID_OPERATION);  // no read or write access asked for
  GlCallRecorder recorder;
  bool ran = false;
  const auto result = buffer.map(0, [&](std::span<std::uint32_t>) { ran = true; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().innermost(), "failed to map buffer range");
  EXPECT_FALSE(ran);
  EXPECT_TRUE(recorder.named("glUnmapBuffer").empty());
}

TEST_F(BufferObjectTest, FailedUnmapIsUnmapFailed) {
  BufferObject<std::uint32_t> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  buffer.allocate(2);
  expect_gl_error(GL_INVALID_OPERATION);  // the second unmap of one mapping
  // The callback unmaps the buffer itself, so the unmap that map makes after the callback fails
  // and surfaces as UnmapFailed.
  const auto result = buffer.map(GL_MAP_WRITE_BIT, [&](std::span<std::uint32_t>) { glUnmapBuffer(GL_ARRAY_BUFFER); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().innermost(), "failed to unmap buffer");
}

// Each error has a name and a message, and converts to an error whose chain lists that message
// first, followed by any context added on top.
TEST(BufferObjectError, NamesAndMessages) {
  const struct {
    BufferObjectError error;
    std::string_view name, message;
  } cases[] = {
      {BufferObjectError::NotConfigured, "NotConfigured", "buffer has not been configured yet"},
      {BufferObjectError::MapFailed, "MapFailed", "failed to map buffer range"},
      {BufferObjectError::UnmapFailed, "UnmapFailed", "failed to unmap buffer"},
      {BufferObjectError::InvalidRange, "InvalidRange", "provided range is out of bounds"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_string(c.error), c.name);
    EXPECT_EQ(message(c.error), c.message);
    EXPECT_EQ(to_error(c.error).context("failed to read particle counter").chain(),
              (std::vector<std::string>{std::string(c.message), "failed to read particle counter"}));
  }
}

// target and usage_hint print as decimal enum values, len prints as None until the buffer is sized
// and as Some(n) after, and phantom prints the element type's name.
TEST_F(BufferObjectTest, TextFormNamesTheElementType) {
  BufferObject<std::uint32_t> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  EXPECT_EQ(buffer.to_string(),
            fmt::format("BufferObject {{ handle: {}, target: 34962, usage_hint: 35044, len: None, phantom: "
                        "unsigned int }}",
                        buffer.handle()));
  buffer.allocate(3);
  EXPECT_NE(buffer.to_string().find("len: Some(3)"), std::string::npos);
}

// Moved-from wrappers must not delete the names, so both handles are still live after the moves;
// leaving the scope destroys the moved-to owners, which delete them.
TEST_F(BufferObjectTest, ReleaseDeletesBuffersAndVertexArrays) {
  GLuint buffer_handle = 0, vao_handle = 0;
  {
    BufferObject<float> buffer(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    buffer.allocate(1);
    VertexArrayObject vao;
    // A generated VAO name only becomes a vertex array object once it is bound, so glIsVertexArray
    // needs this bind; allocate binds the buffer for the same reason.
    vao.bind();
    vao.unbind();
    buffer_handle = buffer.handle();
    vao_handle = vao.handle();
    BufferObject<float> moved_buffer(std::move(buffer));
    VertexArrayObject moved_vao(std::move(vao));
    EXPECT_TRUE(glIsBuffer(buffer_handle));
    EXPECT_TRUE(glIsVertexArray(vao_handle));
  }
  EXPECT_FALSE(glIsBuffer(buffer_handle));
  EXPECT_FALSE(glIsVertexArray(vao_handle));
}

// Constructing a VAO only generates its name; bind and unbind set and then clear the global vertex
// array binding.
TEST_F(BufferObjectTest, VertexArrayBindsAndUnbinds) {
  GlCallRecorder recorder;
  VertexArrayObject vao;
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"glGenVertexArrays"});
  vao.bind();
  EXPECT_EQ(testing::gl_integer(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vao.handle()));
  vao.unbind();
  EXPECT_EQ(testing::gl_integer(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(vao.to_string(), fmt::format("VertexArrayObject {{ handle: {} }}", vao.handle()));
}

}  // namespace
}  // namespace veltrane
