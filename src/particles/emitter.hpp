#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace veltrane::particles {

// A closed range of values a particle property is drawn from.
struct Range {
  float start = 0.0f;
  float end = 0.0f;
};

// Particles leave from the emitter's position in a random direction.
struct SphereSource {
  float radius = 0.0f;
};

// Particles leave along segments from a disc of source_radius at min_distance
// along direction to a disc of target_radius at max_distance.
struct ConeSource {
  glm::vec3 direction{0.0f};  // need not be unit length
  float source_radius = 0.0f;
  float target_radius = 0.0f;
  float min_distance = 0.0f;
  float max_distance = 0.0f;
};

// The shape particles leave from; the variant index is the GPU source type.
using EmitterSource = std::variant<SphereSource, ConeSource>;

inline constexpr std::uint32_t EMITTER_SOURCE_TYPE_SPHERE = 0;
inline constexpr std::uint32_t EMITTER_SOURCE_TYPE_CONE = 1;

struct Emitter {
  glm::vec3 position{0.0f};
  EmitterSource source;
  Range velocity_scale;
  Range acceleration_scale;
  Range lifetime;  // seconds
  glm::vec3 initial_velocity{0.0f};  // added to every emitted particle's velocity
  float emit_rate = 0.0f;  // particles per second
  std::uint32_t burst = 0;  // extra particles for the next step only
};

// Debug text forms: "Cone { direction: ..., ... }", "Emitter { position: ..., ... }".
std::string to_string(const EmitterSource& source);
std::string to_string(const Emitter& emitter);

}  // namespace veltrane::particles
