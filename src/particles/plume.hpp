#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <optional>
#include <vector>

#include "particles/emitter.hpp"

namespace veltrane::particles {

// The emitter given to each rocket plume that has none yet. From the step
// that adds it on, every step replaces all of the first plume's emitter but
// its burst and its source's kind (a cone): position, velocities, lifetime,
// emission rate and the cone's direction and shape. The emitters of further
// plumes keep it as it is.
Emitter default_plume_emitter();

// Emission of the plume at t seconds since the frame loop started: on for
// IGNITION_TIME < t <= CUTOFF_TIME and for LANDING_BURN_TIME <= t <
// TOUCHDOWN_TIME (core/show_timeline.hpp).
float plume_emit_rate(float t);

// What one step's plume change leaves for the step's configuration call.
struct PlumeStep {
  glm::vec3 last_plume_position{0.0f};  // kept from step to step
  float billboard_size = 0.5f;          // per step
  bool collisions_enabled = false;      // per step
};

// Moves emitter 0 with the first plume (its global transform), shapes the
// emission by the plume's scale and switches emission, collisions and size
// by the time t. Appends default emitters until there is one per plume.
void apply_plume_change(std::vector<Emitter>& emitters, std::size_t plume_count,
                        const std::optional<glm::mat4>& first_plume_transform, float t, PlumeStep& step);

}  // namespace veltrane::particles
