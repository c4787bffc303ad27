/*
 * Checks the byte layout of the host emitter and particle records in two ways: by reading bytes
 * out of a converted emitter at fixed offsets, and by asking the linked compute program where each
 * shader member sits. The first group needs no GL context. The ComputeLayout fixture builds a
 * ParticleComputeShader after its base SetUp and resets it before the base TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "particles/compute_shader.hpp"
#include "particles/particle_record.hpp"
#include "particles/raw_emitter.hpp"
#include "support/gl_test.hpp"

namespace veltrane::particles {
namespace {

template <class T>
T at(const Std140RawEmitter& record, std::size_t offset) {
  T value;
  // memcpy reads the bytes without alignment or aliasing concerns; offset plus sizeof(T) must stay
  // inside the record.
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof(T));
  return value;
}

Emitter base_emitter(EmitterSource source) {
  // Each member gets a distinct value, so a misplaced member shows up as a wrong number at its
  // offset; only the source varies between tests.
  return Emitter{{1.0f, 2.0f, 3.0f}, source, {4.0f, 5.0f}, {6.0f, 7.0f}, {8.0f, 9.0f}, {10.0f, 11.0f, 12.0f},
                 13.0f, 14};
}

// Checks the members both source kinds share: position floats at 0 and 8, the 77 passed to to_raw
// at 12, the three float pairs at 16 to 36, and the next vector moved up to 48, a 16-byte
// boundary.
void expect_common_members(const Std140RawEmitter& raw) {
  EXPECT_EQ(at<float>(raw, 0), 1.0f);
  EXPECT_EQ(at<float>(raw, 8), 3.0f);
  EXPECT_EQ(at<std::uint32_t>(raw, 12), 77u);
  EXPECT_EQ(at<float>(raw, 16), 4.0f);
  EXPECT_EQ(at<float>(raw, 20), 5.0f);
  EXPECT_EQ(at<float>(raw, 24), 6.0f);
  EXPECT_EQ(at<float>(raw, 28), 7.0f);
  EXPECT_EQ(at<float>(raw, 32), 8.0f);
  EXPECT_EQ(at<float>(raw, 36), 9.0f);
  EXPECT_EQ(at<float>(raw, 48), 10.0f);
  EXPECT_EQ(at<float>(raw, 56), 12.0f);
  // Words 40 and 44 fill the gap before the vector at 48, 68 to 76 the gap before the one at 80,
  // and 108 the tail; each must be zero, and the failing offset is printed.
  for (std::size_t padding : {40, 44, 68, 72, 76, 108}) EXPECT_EQ(at<std::uint32_t>(raw, padding), 0u) << padding;
}

TEST(RawEmitter, ConeRecordHasZeroSphereRadius) {
  const auto raw = to_raw(base_emitter(ConeSource{{0.5f, -1.0f, 0.25f}, 2.0f, 2.4f, -1.0f, 1.0f}), 77);
  expect_common_members(raw);
  // Type 1 marks a cone with its sphere radius zeroed; the direction fills 80 to 88 and the four
  // cone scalars follow at 92 to 104, in ConeSource's order.
  EXPECT_EQ(at<std::uint32_t>(raw, 60), 1u);
  EXPECT_EQ(at<float>(raw, 64), 0.0f);
  EXPECT_EQ(at<float>(raw, 80), 0.5f);
  EXPECT_EQ(at<float>(raw, 84), -1.0f);
  EXPECT_EQ(at<float>(raw, 88), 0.25f);
  EXPECT_EQ(at<float>(raw, 92), 2.0f);
  EXPECT_EQ(at<float>(raw, 96), 2.4f);
  EXPECT_EQ(at<float>(raw, 100), -1.0f);
  EXPECT_EQ(at<float>(raw, 104), 1.0f);
}

TEST(RawEmitter, SphereRecordHasZeroConeMembers) {
  const auto raw = to_raw(base_emitter(SphereSource{3.5f}), 77);
  expect_common_members(raw);
  // Type 0 marks a sphere; its radius lands at 64 and every cone word from 80 to 104 reads zero.
  EXPECT_EQ(at<std::uint32_t>(raw, 60), 0u);
  EXPECT_EQ(at<float>(raw, 64), 3.5f);
  for (std::size_t offset = 80; offset < 108; offset += 4) EXPECT_EQ(at<float>(raw, offset), 0.0f) << offset;
}

// The host records must match what the compiled compute program reads and
// writes, member by member.
class ComputeLayout : public testing::GlTest {
 protected:
  // Returns one integer property of a named member, or -1 if the query writes nothing.
  GLint resource_property(GLenum interface, const char* name, GLenum property) {
    const GLuint index = glGetProgramResourceIndex(program(), interface, name);
    EXPECT_NE(index, GL_INVALID_INDEX) << name;
    GLint value = -1;
    glGetProgramResourceiv(program(), interface, index, 1, &property, 1, nullptr, &value);
    return value;
  }
  GLuint program() { return shader->program.handle(); }

  struct Member {
    const char* name;
    std::size_t offset;
  };
  void expect_offsets(GLenum interface, std::initializer_list<Member> members) {
    for (Member m : members)
      EXPECT_EQ(resource_property(interface, m.name, GL_OFFSET), static_cast<GLint>(m.offset)) << m.name;
  }

  // The shader is created only once the base fixture is set up, and a failed creation stops the
  // test with its report.
  void SetUp() override {
    GlTest::SetUp();
    auto created = ParticleComputeShader::create();
    ASSERT_TRUE(created.has_value()) << created.error().report();
    shader.emplace(std::move(*created));
  }
  void TearDown() override {
    shader.reset();
    GlTest::TearDown();
  }
  std::optional<ParticleComputeShader> shader;
};

TEST_F(ComputeLayout, ParticleMembersSitWhereTheHostRecordHasThem) {
  expect_offsets(GL_BUFFER_VARIABLE,
                 {Member{"particlesIn[0].position", offsetof(Std430Particle, position)},
                   Member{"particlesIn[0].velocity", offsetof(Std430Particle, velocity)},
                   Member{"particlesIn[0].acceleration", offsetof(Std430Particle, acceleration)},
                   Member{"particlesIn[0].color", offsetof(Std430Particle, color)},
                   Member{"particlesIn[0].maxLifetime", offsetof(Std430Particle, max_lifetime)},
                   Member{"particlesIn[0].lifetime", offsetof(Std430Particle, lifetime)}});
  // The array stride must equal the host struct size, so consecutive host records line up with the
  // shader's elements.
  EXPECT_EQ(resource_property(GL_BUFFER_VARIABLE, "particlesOut[0].lifetime", GL_TOP_LEVEL_ARRAY_STRIDE),
            static_cast<GLint>(sizeof(Std430Particle)));
}

TEST_F(ComputeLayout, EmitterMembersSitWhereTheHostRecordHasThem) {
  expect_offsets(GL_UNIFORM,
                 {Member{"emitters[0].position", offsetof(Std140RawEmitter, position)},
                   Member{"emitters[0].emit", offsetof(Std140RawEmitter, emit)},
                   Member{"emitters[0].minVelocityScale", offsetof(Std140RawEmitter, min_velocity_scale)},
                   Member{"emitters[0].maxLifetime", offsetof(Std140RawEmitter, max_lifetime)},
                   Member{"emitters[0].initialVelocity", offsetof(Std140RawEmitter, initial_velocity)},
                   Member{"emitters[0].sourceType", offsetof(Std140RawEmitter, source_type)},
                   Member{"emitters[0].sourceSphereRadius", offsetof(Std140RawEmitter, source_sphere_radius)},
                   Member{"emitters[0].sourceConeDirection", offsetof(Std140RawEmitter, source_cone_direction)},
                   Member{"emitters[0].sourceConeMinRadius", offsetof(Std140RawEmitter, source_cone_min_radius)},
                   Member{"emitters[0].sourceConeMaxDistance",
                          offsetof(Std140RawEmitter, source_cone_max_distance)}});
  // The uniform block must be exactly one host record long.
  EXPECT_EQ(resource_property(GL_UNIFORM_BLOCK, "emitterBuffer", GL_BUFFER_DATA_SIZE),
            static_cast<GLint>(sizeof(Std140RawEmitter)));
}

TEST_F(ComputeLayout, UniformsStartWithTheSourceInitialValues) {
  EXPECT_EQ(shader->uniforms.last_count.data.data, 0u);
  EXPECT_FALSE(shader->uniforms.enable_collisions.data.data);
}

}  // namespace
}  // namespace veltrane::particles
