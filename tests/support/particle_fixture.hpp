#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "buffer/texture.hpp"
#include "particles/system.hpp"
#include "support/gl_test.hpp"

namespace veltrane::particles::testing {

// A step of a quarter second: its seconds are exact in binary, so lifetimes
// reach exactly 0.
inline constexpr Duration QUARTER_SECOND = Duration::from_nanos(250'000'000);

// A cone emitter that sends particles straight along `direction` from
// `position`, with a fixed speed and lifetime, no acceleration and no jitter.
inline Emitter straight_emitter(glm::vec3 position, glm::vec3 direction, float speed, float lifetime) {
  return Emitter{position, ConeSource{direction, 0.0f, 0.0f, 0.0f, 1e-6f}, {speed, speed}, {0.0f, 0.0f},
                 {lifetime, lifetime}, {0.0f, 0.0f, 0.0f}, 0.0f, 0};
}

// A particle system with a small capacity on the test context.
class ParticleSystemTest : public veltrane::testing::GlTest {
 protected:
  void TearDown() override {
    system.reset();
    veltrane::testing::GlTest::TearDown();
  }

  void make_system(std::uint64_t capacity) {
    auto created = ParticleSystem::create(ParticleSystem::Settings{.capacity = capacity});
    ASSERT_TRUE(created.has_value()) << created.error().report();
    system.emplace(std::move(*created));
    // The samplers always see complete textures, as in the demo: a plain
    // white ramp and a G-buffer without geometry.
    ramp = std::make_shared<Texture>(TextureTarget::Texture1D);
    ramp->bind();
    const float white[4] = {1, 1, 1, 1};
    ramp->upload_1d(GL_RGBA32F, 1, GL_RGBA, GL_FLOAT, white);
    ramp->set_min_filter(GL_NEAREST);
    ramp->set_mag_filter(GL_NEAREST);
    ASSERT_TRUE(system->update_config([&](ParticleConfig& config) { config.color_over_lifetime = ramp; }));
    const float nothing[4] = {0, 0, 0, 0};
    set_scene(gbuffer_texture(1, 1, nothing), gbuffer_texture(1, 1, nothing));
  }

  // A float RGBA texture of width x height texels.
  static std::shared_ptr<Texture> gbuffer_texture(int width, int height, const float* texels) {
    auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
    texture->bind();
    texture->upload_2d(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT, texels);
    texture->set_min_filter(GL_NEAREST);
    texture->set_mag_filter(GL_NEAREST);
    return texture;
  }

  // What the render pass hands the compute program each frame.
  void set_scene(std::shared_ptr<Texture> positions, std::shared_ptr<Texture> normals,
                 const glm::mat4& view_project = glm::mat4(1.0f)) {
    auto& shader = system->update_shader();
    shader.program.use();
    shader.uniforms.view_project_matrix.set(view_project);
    shader.uniforms.scene_positions.set(std::move(positions));
    shader.uniforms.scene_normals.set(std::move(normals));
  }

  void set_emitter(const Emitter& emitter) {
    ASSERT_TRUE(system->update_emitters([&](std::vector<Emitter>& emitters) { emitters = {emitter}; }));
  }
  void set_burst(std::uint32_t burst) {
    ASSERT_TRUE(system->update_emitters([&](std::vector<Emitter>& emitters) { emitters.at(0).burst = burst; }));
  }

  void step(Duration dt = QUARTER_SECOND) {
    auto result = system->update(dt);
    ASSERT_TRUE(result.has_value()) << result.error().report();
  }

  // Every record of a particle buffer, read back from the GPU.
  std::vector<Std430Particle> particles(std::size_t buffer_index) {
    const auto& buffer = system->particle_buffer(buffer_index);
    std::vector<Std430Particle> out(*buffer.len());
    glGetNamedBufferSubData(buffer.handle(), 0, static_cast<GLsizeiptr>(out.size() * sizeof(Std430Particle)),
                            out.data());
    return out;
  }
  std::vector<Std430Particle> current_particles() { return particles(system->current_particle_buffer_index()); }

  std::optional<ParticleSystem> system;
  std::shared_ptr<Texture> ramp;
};

}  // namespace veltrane::particles::testing
