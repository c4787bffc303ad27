/*
 * Formats emitters and their sources as debug text, choosing the sphere or cone form by the
 * variant's held alternative; vectors print as [x, y, z] and ranges as start..end.
 */
#include "particles/emitter.hpp"

#include <fmt/format.h>

namespace veltrane::particles {

namespace {

std::string vec3_text(const glm::vec3& v) { return fmt::format("[{}, {}, {}]", v.x, v.y, v.z); }
std::string range_text(const Range& r) { return fmt::format("{}..{}", r.start, r.end); }

}  // namespace

std::string to_string(const EmitterSource& source) {
  if (const auto* sphere = std::get_if<SphereSource>(&source)) return fmt::format("Sphere {{ radius: {} }}", sphere->radius);
  // With only two alternatives, a source that is not a sphere is a cone, so std::get can throw
  // here only if the variant is valueless.
  const auto& cone = std::get<ConeSource>(source);
  return fmt::format(
      "Cone {{ direction: {}, source_radius: {}, target_radius: {}, min_distance: {}, max_distance: {} }}",
      vec3_text(cone.direction), cone.source_radius, cone.target_radius, cone.min_distance, cone.max_distance);
}

std::string to_string(const Emitter& emitter) {
  return fmt::format(
      "Emitter {{ position: {}, source: {}, velocity_scale: {}, acceleration_scale: {}, lifetime: {}, "
      "initial_velocity: {}, emit_rate: {}, burst: {} }}",
      vec3_text(emitter.position), to_string(emitter.source), range_text(emitter.velocity_scale),
      range_text(emitter.acceleration_scale), range_text(emitter.lifetime), vec3_text(emitter.initial_velocity),
      emitter.emit_rate, emitter.burst);
}

}  // namespace veltrane::particles
