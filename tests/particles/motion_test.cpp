#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

glm::vec3 vec3_of(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
glm::vec4 vec4_of(const float (&v)[4]) { return {v[0], v[1], v[2], v[3]}; }

// A colour ramp of a few float texels with the filter given for both
// directions, clamped at its ends.
struct Ramp {
  std::vector<glm::vec4> texels;
  GLenum filter;
};

const Ramp FOUR_NEAREST{{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}, GL_NEAREST};
const Ramp TWO_LINEAR{{{0, 0, 0, 1}, {1, 0.5f, 0.25f, 1}}, GL_LINEAR};

using Check = std::function<void(std::span<const Std430Particle>)>;

// Emitted particles, aged by whole quarter-second steps, against what the
// simulation's rules give for them.
struct MotionCase {
  std::string name;
  Emitter emitter;
  std::uint32_t burst;
  Ramp ramp;
  int ageing_steps;  // after the step that emits
  Check check;

  friend void PrintTo(const MotionCase& c, std::ostream* out) { *out << c.name; }
};

// A cone of the given shape along an axis (so that both vectors across it are
// of unit length), speed 4, no acceleration, long-lived.
Emitter cone_emitter(glm::vec3 axis, float source_radius, float target_radius, float min_distance,
                     float max_distance) {
  Emitter emitter = straight_emitter({1, 2, 3}, axis, 4.0f, 10.0f);
  emitter.source = ConeSource{axis, source_radius, target_radius, min_distance, max_distance};
  return emitter;
}

// A particle leaves from a point of the disc of source_radius at min_distance
// towards the point at the same place of the disc of target_radius at
// max_distance, both chosen by one draw r: its offset from the emitter is
// o * radius(r) + base * distance(r), |o| <= 1 across the base, and it moves
// along o * (target - source radius) + base * (max - min distance). The draws
// spread over the disc and along the segment.
Check leaves_along_its_segment(const Emitter& emitter) {
  return [emitter](std::span<const Std430Particle> particles) {
    const auto& cone = std::get<ConeSource>(emitter.source);
    const glm::vec3 base = glm::normalize(cone.direction);
    float widest = 0.0f, lowest_r = 1.0f, highest_r = 0.0f;
    for (const auto& p : particles) {
      const glm::vec3 offset = vec3_of(p.position) - emitter.position;
      const float distance = glm::dot(offset, base);
      const float r = (distance - cone.min_distance) / (cone.max_distance - cone.min_distance);
      ASSERT_GE(r, -1e-4f);
      ASSERT_LE(r, 1.0f + 1e-4f);
      const float radius = cone.source_radius + (cone.target_radius - cone.source_radius) * r;
      const glm::vec3 o = (offset - base * distance) / radius;
      ASSERT_LE(glm::length(o), 1.0f + 1e-4f);
      const glm::vec3 along = o * (cone.target_radius - cone.source_radius) +
                              base * (cone.max_distance - cone.min_distance);
      const glm::vec3 expected = glm::normalize(along) * emitter.velocity_scale.start;
      const glm::vec3 velocity = vec3_of(p.velocity);
      ASSERT_LT(glm::length(velocity - expected), 1e-4f)
          << "velocity " << velocity.x << " " << velocity.y << " " << velocity.z << ", expected " << expected.x
          << " " << expected.y << " " << expected.z;
      widest = std::max(widest, glm::length(o));
      lowest_r = std::min(lowest_r, r);
      highest_r = std::max(highest_r, r);
    }
    EXPECT_GT(widest, 0.5f);
    EXPECT_LT(lowest_r, 0.25f);
    EXPECT_GT(highest_r, 0.75f);
  };
}

// After each step: the position moves by the velocity the step began with,
// then the velocity gains acceleration x step.
Check moves_to(glm::vec3 position, glm::vec3 velocity, glm::vec3 acceleration) {
  return [=](std::span<const Std430Particle> particles) {
    for (const auto& p : particles) {
      EXPECT_LT(glm::length(vec3_of(p.position) - position), 1e-5f);
      EXPECT_LT(glm::length(vec3_of(p.velocity) - velocity), 1e-5f);
      EXPECT_LT(glm::length(vec3_of(p.acceleration) - acceleration), 1e-5f);
    }
  };
}

Check coloured(glm::vec4 color, float tolerance) {
  return [=](std::span<const Std430Particle> particles) {
    for (const auto& p : particles) {
      const glm::vec4 got = vec4_of(p.color);
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], color[c], tolerance) << "channel " << c;
    }
  };
}

Emitter accelerated() {
  Emitter emitter = straight_emitter({0, 0, 0}, {0, 1, 0}, 2.0f, 10.0f);
  emitter.acceleration_scale = {3.0f, 3.0f};
  emitter.initial_velocity = {1.0f, 0.0f, 0.0f};
  return emitter;
}

// Lifetime 2 s: after k quarter-second steps the particle's age is k / 8.
Emitter two_seconds() { return straight_emitter({0, 0, 0}, {0, 1, 0}, 0.0f, 2.0f); }

std::vector<MotionCase> motion_cases() {
  const Emitter along_z = cone_emitter({0, 0, 2}, 1.0f, 3.0f, 0.5f, 2.5f);
  const Emitter along_minus_x = cone_emitter({-3, 0, 0}, 0.5f, 0.25f, -1.0f, 1.0f);
  return {
      {"cone_widening_along_z", along_z, 64, FOUR_NEAREST, 0, leaves_along_its_segment(along_z)},
      {"cone_narrowing_against_x", along_minus_x, 64, FOUR_NEAREST, 0, leaves_along_its_segment(along_minus_x)},
      // (1, 2, 0) + (0, 3, 0) per second.
      {"acceleration_after_one_step", accelerated(), 1, FOUR_NEAREST, 1,
       moves_to({0.25f, 0.5f, 0.0f}, {1.0f, 2.75f, 0.0f}, {0.0f, 3.0f, 0.0f})},
      {"acceleration_after_two_steps", accelerated(), 1, FOUR_NEAREST, 2,
       moves_to({0.5f, 1.1875f, 0.0f}, {1.0f, 3.5f, 0.0f}, {0.0f, 3.0f, 0.0f})},
      // Texel i of four covers the ages from i / 4 to (i + 1) / 4.
      {"new_particle_takes_the_first_texel", two_seconds(), 1, FOUR_NEAREST, 0, coloured({1, 0, 0, 1}, 0.0f)},
      {"age_three_eighths_takes_the_second_texel", two_seconds(), 1, FOUR_NEAREST, 3,
       coloured({0, 1, 0, 1}, 0.0f)},
      {"age_seven_eighths_takes_the_last_texel", two_seconds(), 1, FOUR_NEAREST, 7, coloured({1, 1, 1, 1}, 0.0f)},
      // The two texel centres sit at ages 1/4 and 3/4: age 3/8 is a quarter
      // of the way from the first to the second.
      {"linear_ramp_a_quarter_between_texels", two_seconds(), 1, TWO_LINEAR, 3,
       coloured({0.25f, 0.125f, 0.0625f, 1.0f}, 1.0f / 256.0f)},
      {"linear_ramp_at_the_second_centre", two_seconds(), 1, TWO_LINEAR, 6,
       coloured({1.0f, 0.5f, 0.25f, 1.0f}, 1.0f / 256.0f)},
  };
}

class Motion : public ParticleSystemTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(Motion, FollowsTheSimulationRules) {
  const auto& c = GetParam();
  make_system(256);
  auto texture = std::make_shared<Texture>(TextureTarget::Texture1D);
  texture->bind();
  texture->upload_1d(GL_RGBA32F, static_cast<GLsizei>(c.ramp.texels.size()), GL_RGBA, GL_FLOAT,
                     c.ramp.texels.data());
  texture->set_min_filter(c.ramp.filter);
  texture->set_mag_filter(c.ramp.filter);
  texture->set_wrap(GL_CLAMP_TO_EDGE);
  ramp = texture;
  ASSERT_TRUE(system->update_config([&](ParticleConfig& config) { config.color_over_lifetime = ramp; }));
  set_emitter(c.emitter);
  set_burst(c.burst);
  step();
  for (int i = 0; i < c.ageing_steps; ++i) step();
  ASSERT_EQ(system->particle_count(), c.burst);
  const auto stored = current_particles();
  c.check(std::span(stored).first(c.burst));
}

INSTANTIATE_TEST_SUITE_P(Cases, Motion, ::testing::ValuesIn(motion_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltrane::particles::testing
