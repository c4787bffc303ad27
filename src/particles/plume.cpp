/*
 * Drives the first plume emitter from a tracked transform and the show clock. apply_plume_change
 * pads the list with default plumes. Given a transform, it picks a small or large cone shape from
 * the axis scales, sets the rate by time, and derives the initial velocity from the move since the
 * previous call. PlumeStep carries the last position, billboard size and collision flag between
 * calls.
 */
#include "particles/plume.hpp"

#include <glm/geometric.hpp>

#include "core/duration.hpp"
#include "core/fatal.hpp"
#include "core/show_timeline.hpp"

namespace veltrane::particles {

namespace {

// The plume's emitter shape while it is small (scaled to 0.8 or less on an
// axis) and otherwise.
struct PlumeShape {
  Range velocity_scale;
  Range acceleration_scale;
  Range lifetime;
  float source_radius;
  float target_radius;
  float min_distance;
  float max_distance;
};
constexpr PlumeShape SMALL_PLUME{{3.0f, 5.0f}, {3.0f, 5.0f}, {0.35f, 0.46f}, 0.08f, 0.0936f, -0.0f, 0.06f};
constexpr PlumeShape LARGE_PLUME{{15.0f, 25.0f}, {7.5f, 12.5f}, {0.65f, 1.15f}, 2.0f, 2.4f, -1.0f, 1.0f};

constexpr float SMALL_SCALE = 0.8f;
constexpr float SMALL_BILLBOARD_SIZE = 0.03f;
constexpr float LATE_BILLBOARD_SIZE = 0.01f;
constexpr float PLUME_EMIT_RATE = 200'000.0f;

}  // namespace

Emitter default_plume_emitter() {
  return Emitter{
      .position = {0.0f, -85.0f, -100.0f},
      .source = ConeSource{{0.0f, -1.0f, 0.0f}, 2.0f, 2.4f, 0.0f, 2.0f},
      .velocity_scale = {15.0f, 25.0f},
      .acceleration_scale = {7.5f, 12.5f},
      .lifetime = {0.65f, 1.15f},
      .initial_velocity = {0.0f, 0.0f, 0.0f},
      .emit_rate = PLUME_EMIT_RATE,
      .burst = 0,
  };
}

float plume_emit_rate(float t) {
  // The rate is zero outside the burn window, full until cutoff and again from the landing burn
  // on, and zero in between.
  if (t <= IGNITION_TIME || t >= TOUCHDOWN_TIME) return 0.0f;
  if (t <= CUTOFF_TIME || t >= LANDING_BURN_TIME) return PLUME_EMIT_RATE;
  return 0.0f;
}

void apply_plume_change(std::vector<Emitter>& emitters, std::size_t plume_count,
                        const std::optional<glm::mat4>& first_plume_transform, float t, PlumeStep& step) {
  while (emitters.size() < plume_count) emitters.push_back(default_plume_emitter());
  // Padding happens even without a transform; only the update of emitter 0 needs one.
  if (plume_count == 0 || emitters.empty() || !first_plume_transform) return;

  const glm::mat4& m = *first_plume_transform;
  const glm::vec3 position(m[3]);
  const glm::vec3 old = step.last_plume_position;
  step.last_plume_position = position;

  // Column lengths are the scale on each axis, and any one at 0.8 or below selects the small
  // shape.
  const bool small = glm::length(glm::vec3(m[0])) <= SMALL_SCALE || glm::length(glm::vec3(m[1])) <= SMALL_SCALE ||
                     glm::length(glm::vec3(m[2])) <= SMALL_SCALE;
  if (small) step.billboard_size = SMALL_BILLBOARD_SIZE;
  const PlumeShape& shape = small ? SMALL_PLUME : LARGE_PLUME;

  Emitter& emitter = emitters[0];
  emitter.emit_rate = plume_emit_rate(t);
  if (t > COLLISIONS_TIME) step.collisions_enabled = true;
  // This check comes after the small case, so past LATE_BILLBOARD_TIME the late size wins.
  if (t > LATE_BILLBOARD_TIME) step.billboard_size = LATE_BILLBOARD_SIZE;

  // Displacement over one fixed step: for example, a move of 0.5 units with a step of 1/60 s gives
  // 30 units per second.
  emitter.initial_velocity = (position - old) / FIXED_TIME_STEP.as_secs_f32();
  emitter.position = position;
  emitter.velocity_scale = shape.velocity_scale;
  emitter.acceleration_scale = shape.acceleration_scale;
  emitter.lifetime = shape.lifetime;

  auto* cone = std::get_if<ConeSource>(&emitter.source);
  if (cone == nullptr) fatal("the plume emitter's source is not a cone");
  // The direction is the transform's x axis with w = 0, so translation is dropped and the axis
  // scale stays in its length.
  cone->direction = glm::vec3(m * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
  cone->source_radius = shape.source_radius;
  cone->target_radius = shape.target_radius;
  cone->min_distance = shape.min_distance;
  cone->max_distance = shape.max_distance;
}

}  // namespace veltrane::particles
