/*
 * Converts an Emitter into the fixed std140 record the compute program reads, and blanks the
 * records that lie past the emitter list. to_raw starts from a value-initialised record, which
 * leaves the padding and the fields of the unused source shape at zero. It then copies the common
 * fields and branches on the source variant. clear_unused zeroes only emit and the padding.
 */
#include "particles/raw_emitter.hpp"

#include <type_traits>

namespace veltrane::particles {

namespace {

void copy3(float (&to)[3], const glm::vec3& from) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
}

}  // namespace

Std140RawEmitter to_raw(const Emitter& emitter, std::uint32_t emit) {
  Std140RawEmitter raw{};  // zero: paddings and the members of the other shape
  copy3(raw.position, emitter.position);
  raw.emit = emit;
  // Each range's start becomes the record's min and its end the max, and to_raw does not reorder
  // them.
  raw.min_velocity_scale = emitter.velocity_scale.start;
  raw.max_velocity_scale = emitter.velocity_scale.end;
  raw.min_acceleration_scale = emitter.acceleration_scale.start;
  raw.max_acceleration_scale = emitter.acceleration_scale.end;
  raw.min_lifetime = emitter.lifetime.start;
  raw.max_lifetime = emitter.lifetime.end;
  copy3(raw.initial_velocity, emitter.initial_velocity);
  // Every variant alternative other than SphereSource takes the cone branch, so such a type must
  // have direction, source_radius, target_radius, min_distance and max_distance.
  std::visit(
      [&raw](const auto& source) {
        using S = std::decay_t<decltype(source)>;
        if constexpr (std::is_same_v<S, SphereSource>) {
          raw.source_type = EMITTER_SOURCE_TYPE_SPHERE;
          raw.source_sphere_radius = source.radius;
        } else {
          raw.source_type = EMITTER_SOURCE_TYPE_CONE;
          copy3(raw.source_cone_direction, source.direction);
          raw.source_cone_min_radius = source.source_radius;
          raw.source_cone_max_radius = source.target_radius;
          raw.source_cone_min_distance = source.min_distance;
          raw.source_cone_max_distance = source.max_distance;
        }
      },
      emitter.source);
  return raw;
}

void clear_unused(Std140RawEmitter& record) {
  record.emit = 0;
  record.padding0[0] = record.padding0[1] = 0;
  record.padding1[0] = record.padding1[1] = record.padding1[2] = 0;
  record.padding2 = 0;
}

}  // namespace veltrane::particles
