/*
 * Exercises a particle system built by the fixture's make_system: the vertex layout it sets up,
 * the buffers it allocates, and the order in which destroying it deletes GL objects. A
 * GlCallRecorder captures calls only while it is alive, so where it is created decides what a test
 * sees.
 */
#include <gtest/gtest.h>

#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

using veltrane::testing::GlCallRecorder;

TEST_F(ParticleSystemTest, VertexArrayReadsTheParticleMembers) {
  make_system(64);
  struct Attribute {
    GLuint location;
    GLint components;
    GLint offset;
  };
  // Each attribute reads floats from an 80-byte record: three at 0, three at 16, four at 48 and
  // one at 68.
  for (Attribute a : {Attribute{0, 3, 0}, Attribute{1, 3, 16}, Attribute{2, 4, 48}, Attribute{3, 1, 68}}) {
    auto get = [&](GLenum name) {
      GLint value = -1;
      glGetVertexArrayIndexediv(system->vao().handle(), a.location, name, &value);
      return value;
    };
    EXPECT_EQ(get(GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE) << a.location;
    EXPECT_EQ(get(GL_VERTEX_ATTRIB_ARRAY_SIZE), a.components) << a.location;
    EXPECT_EQ(get(GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT) << a.location;
    EXPECT_EQ(get(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE) << a.location;
    EXPECT_EQ(get(GL_VERTEX_ATTRIB_ARRAY_STRIDE), 80) << a.location;
    GLint64 offset = -1;
    // The byte offset comes from the attribute's vertex binding through the 64-bit query.
    glGetVertexArrayIndexed64iv(system->vao().handle(), a.location, GL_VERTEX_BINDING_OFFSET, &offset);
    EXPECT_EQ(offset, a.offset) << a.location;
  }
}

TEST_F(ParticleSystemTest, BuffersGetTheirSizesAndTheCounterStartsAtZero) {
  GlCallRecorder recorder;
  make_system(64);
  std::vector<std::pair<double, double>> sizes;  // target, bytes
  for (const auto& call : recorder.named("glBufferData")) sizes.emplace_back(call.args.at(0), call.args.at(1));
  // Allocations in order: the 112-byte emitter record, two particle buffers of 64 x 80 = 5120
  // bytes, the 4-byte atomic counter, and a 4-byte buffer on the copy-write target.
  EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{GL_UNIFORM_BUFFER, 112},
                                                          {GL_SHADER_STORAGE_BUFFER, 64 * 80},
                                                          {GL_SHADER_STORAGE_BUFFER, 64 * 80},
                                                          {GL_ATOMIC_COUNTER_BUFFER, 4},
                                                          {GL_COPY_WRITE_BUFFER, 4}}));
  const auto copies = recorder.named("glCopyBufferSubData");
  ASSERT_EQ(copies.size(), 1u);
  // The counter gets its start from a single 4-byte copy of that last buffer into it at offset 0.
  EXPECT_EQ(copies[0].args, (std::vector<double>{GL_COPY_WRITE_BUFFER, GL_ATOMIC_COUNTER_BUFFER, 0, 0, 4}));
  Std140RawEmitter record;
  glGetNamedBufferSubData(system->emitter_buffer().handle(), 0, sizeof record, &record);
  EXPECT_EQ(record.emit, 0u);
}

TEST_F(ParticleSystemTest, ReleaseDeletesInItsOrder) {
  make_system(64);
  const GLuint vao = system->vao().handle();
  const GLuint buffer0 = system->particle_buffer(0).handle();
  const GLuint buffer1 = system->particle_buffer(1).handle();
  const GLuint render = system->particle_shader().program.handle();
  const GLuint compute = system->update_shader().program.handle();
  const GLuint emitter = system->emitter_buffer().handle();
  // The recorder starts after the handles are read, so it captures only the teardown's calls.
  GlCallRecorder recorder;
  system.reset();
  std::vector<std::string> deletions;
  for (const auto& call : recorder.calls())
    if (call.name.starts_with("glDelete")) deletions.push_back(call.name);
  // The compute wrapper's samplers held the last shares of the fixture's
  // G-buffer textures: they go right after its program.
  EXPECT_EQ(deletions, (std::vector<std::string>{"glDeleteVertexArrays", "glDeleteBuffers", "glDeleteBuffers",
                                                 "glDeleteProgram", "glDeleteProgram", "glDeleteTextures",
                                                 "glDeleteTextures", "glDeleteBuffers", "glDeleteBuffers",
                                                 "glDeleteBuffers"}));
  // The render program is deleted before the compute program.
  EXPECT_EQ(recorder.named("glDeleteProgram")[0].args.at(0), render);
  EXPECT_EQ(recorder.named("glDeleteProgram")[1].args.at(0), compute);
  // Afterwards none of the three buffer names or the vertex array is still a GL object.
  for (GLuint gone : {buffer0, buffer1, emitter}) EXPECT_FALSE(glIsBuffer(gone));
  EXPECT_FALSE(glIsVertexArray(vao));
}

}  // namespace
}  // namespace veltrane::particles::testing
