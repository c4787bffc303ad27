/*
 * Tests apply_plume_change, which turns an optional plume transform and the current time into
 * emitter settings and a PlumeStep. The emitters vector gets one default emitter per plume, and
 * the first is overwritten from the matrix. PlumeStep keeps the last plume position between calls,
 * so the initial velocity is the position change over one fixed step.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <fmt/format.h>

#include "core/duration.hpp"
#include "particles/plume.hpp"
#include "support/case_name.hpp"

namespace veltrane::particles {
namespace {

// Translates to position, with the scale applied first in local coordinates.
glm::mat4 plume_at(glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f)) {
  return glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
}

// One point in time and the emission rate, collision switch and billboard sizes expected there.
struct TimelineCase {
  float t;
  float emit_rate;
  bool collisions;
  float large_size;  // billboard size for an unscaled plume
  float small_size;  // for a plume scaled below 0.8
};

class PlumeTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(PlumeTimeline, SwitchesEmissionCollisionsAndSizeByTime) {
  const auto& c = GetParam();
  // Each time is checked for an unscaled plume and for one scaled to 0.5 on every axis, which
  // counts as small.
  for (bool small : {false, true}) {
    std::vector<Emitter> emitters;
    PlumeStep step;
    apply_plume_change(emitters, 1, plume_at({1, 2, 3}, glm::vec3(small ? 0.5f : 1.0f)), c.t, step);
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_EQ(emitters[0].emit_rate, c.emit_rate) << "t = " << c.t;
    EXPECT_EQ(step.collisions_enabled, c.collisions) << "t = " << c.t;
    EXPECT_EQ(step.billboard_size, small ? c.small_size : c.large_size) << "t = " << c.t << " small " << small;
  }
}

// The sampled times show emission off until 8 s and at 200000 from just after 8 s through 33 s. It
// is off at 40 s, on from 48 s to 56 s and off from 57 s. Collisions are on from 50.5 s, and from
// 56 s both plume sizes share a 0.01 billboard.
INSTANTIATE_TEST_SUITE_P(Times, PlumeTimeline,
                         ::testing::Values(TimelineCase{0.0f, 0.0f, false, 0.5f, 0.03f},
                                           TimelineCase{8.0f, 0.0f, false, 0.5f, 0.03f},
                                           TimelineCase{8.001f, 200'000.0f, false, 0.5f, 0.03f},
                                           TimelineCase{33.0f, 200'000.0f, false, 0.5f, 0.03f},
                                           TimelineCase{40.0f, 0.0f, false, 0.5f, 0.03f},
                                           TimelineCase{48.0f, 200'000.0f, false, 0.5f, 0.03f},
                                           TimelineCase{50.0f, 200'000.0f, false, 0.5f, 0.03f},
                                           TimelineCase{50.5f, 200'000.0f, true, 0.5f, 0.03f},
                                           TimelineCase{55.0f, 200'000.0f, true, 0.5f, 0.03f},
                                           TimelineCase{56.0f, 200'000.0f, true, 0.01f, 0.01f},
                                           TimelineCase{57.0f, 0.0f, true, 0.01f, 0.01f},
                                           TimelineCase{90.0f, 0.0f, true, 0.01f, 0.01f}),
                         [](const auto& info) { return veltrane::testing::case_name(fmt::format("at_{}_s", info.param.t)); });

TEST(PlumeChange, NoPlumeChangesNothing) {
  std::vector<Emitter> emitters;
  PlumeStep step;
  // With zero plumes and no matrix, the vector stays empty and the step keeps its defaults.
  apply_plume_change(emitters, 0, std::nullopt, 20.0f, step);
  EXPECT_TRUE(emitters.empty());
  EXPECT_EQ(step.billboard_size, 0.5f);
  EXPECT_FALSE(step.collisions_enabled);
}

TEST(PlumeChange, FirstStepOverwritesTheDefaultEmitterFromThePlume) {
  std::vector<Emitter> emitters;
  PlumeStep step;
  // Rotated a quarter turn about z: its first column, the cone's direction, is +y.
  const glm::mat4 m = glm::rotate(plume_at({3.0f, -6.0f, 1.5f}), glm::radians(90.0f), glm::vec3(0, 0, 1));
  apply_plume_change(emitters, 1, m, 20.0f, step);
  ASSERT_EQ(emitters.size(), 1u);
  const Emitter& e = emitters[0];
  EXPECT_EQ(e.position, glm::vec3(3.0f, -6.0f, 1.5f));
  // The previous position starts at the origin.
  const float s = FIXED_TIME_STEP.as_secs_f32();
  EXPECT_EQ(s, 0.016666666f);
  EXPECT_EQ(e.initial_velocity, glm::vec3(3.0f / s, -6.0f / s, 1.5f / s));
  EXPECT_EQ(step.last_plume_position, e.position);
  EXPECT_EQ(e.velocity_scale.start, 15.0f);
  EXPECT_EQ(e.velocity_scale.end, 25.0f);
  EXPECT_EQ(e.acceleration_scale.start, 7.5f);
  EXPECT_EQ(e.lifetime.end, 1.15f);
  const auto& cone = std::get<ConeSource>(e.source);
  EXPECT_NEAR(cone.direction.x, 0.0f, 1e-6f);
  EXPECT_NEAR(cone.direction.y, 1.0f, 1e-6f);
  EXPECT_EQ(cone.source_radius, 2.0f);
  EXPECT_EQ(cone.target_radius, 2.4f);
  EXPECT_EQ(cone.min_distance, -1.0f);
  EXPECT_EQ(cone.max_distance, 1.0f);
  EXPECT_EQ(e.burst, 0u);

  // The next step moves on from there.
  apply_plume_change(emitters, 1, plume_at({3.0f, -6.0f, 2.5f}), 20.0f, step);
  // The second call measures from the stored (3, -6, 1.5): z rises by 1 over one step, giving 60
  // on z only.
  EXPECT_EQ(emitters[0].initial_velocity, glm::vec3(0.0f, 0.0f, 1.0f / s));
}

// One axis at exactly 0.8 is enough for the small settings, while 0.81 on every axis keeps the
// large billboard.
TEST(PlumeChange, ScaleOfExactly08OnOneAxisCountsAsSmall) {
  for (int axis = 0; axis < 3; ++axis) {
    glm::vec3 scale(1.0f);
    scale[axis] = 0.8f;
    std::vector<Emitter> emitters;
    PlumeStep step;
    apply_plume_change(emitters, 1, plume_at({0, 0, 0}, scale), 20.0f, step);
    EXPECT_EQ(step.billboard_size, 0.03f) << axis;
    EXPECT_EQ(emitters[0].velocity_scale.start, 3.0f) << axis;
    EXPECT_EQ(emitters[0].lifetime.start, 0.35f) << axis;
    const auto& cone = std::get<ConeSource>(emitters[0].source);
    EXPECT_EQ(cone.source_radius, 0.08f);
    EXPECT_EQ(cone.target_radius, 0.0936f);
    EXPECT_EQ(cone.max_distance, 0.06f);
  }
  std::vector<Emitter> emitters;
  PlumeStep step;
  apply_plume_change(emitters, 1, plume_at({0, 0, 0}, glm::vec3(0.81f)), 20.0f, step);
  EXPECT_EQ(step.billboard_size, 0.5f);
}

TEST(PlumeChange, AddsOneDefaultEmitterPerPlume) {
  std::vector<Emitter> emitters;
  PlumeStep step;
  // Two plumes give two emitters, and only the first takes the matrix.
  apply_plume_change(emitters, 2, plume_at({0, 0, 0}), 20.0f, step);
  EXPECT_EQ(emitters.size(), 2u);
  EXPECT_EQ(emitters[1].position, glm::vec3(0.0f, -85.0f, -100.0f));  // the default, untouched
}

}  // namespace
}  // namespace veltrane::particles
