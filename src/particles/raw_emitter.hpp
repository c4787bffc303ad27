#pragma once

#include <cstddef>
#include <cstdint>

#include "particles/emitter.hpp"

namespace veltrane::particles {

// Emitter records the compute program's uniform block holds
// (MAX_EMIITER_COUNT in its source): more emitters than that are refused.
inline constexpr std::size_t MAX_EMITTER_COUNT = 1;

// One emitter as the compute program reads it (GLSL struct Emitter in the
// std140 uniform block emitterBuffer). Every byte is written by the host.
struct Std140RawEmitter {
  float position[3];
  std::uint32_t emit;  // this step's emission count
  float min_velocity_scale;
  float max_velocity_scale;
  float min_acceleration_scale;
  float max_acceleration_scale;
  float min_lifetime;
  float max_lifetime;
  std::uint32_t padding0[2];
  float initial_velocity[3];
  std::uint32_t source_type;
  float source_sphere_radius;
  std::uint32_t padding1[3];
  float source_cone_direction[3];
  float source_cone_min_radius;
  float source_cone_max_radius;
  float source_cone_min_distance;
  float source_cone_max_distance;
  std::uint32_t padding2;
};

static_assert(sizeof(Std140RawEmitter) == 112);
static_assert(offsetof(Std140RawEmitter, position) == 0);
static_assert(offsetof(Std140RawEmitter, emit) == 12);
static_assert(offsetof(Std140RawEmitter, min_velocity_scale) == 16);
static_assert(offsetof(Std140RawEmitter, max_velocity_scale) == 20);
static_assert(offsetof(Std140RawEmitter, min_acceleration_scale) == 24);
static_assert(offsetof(Std140RawEmitter, max_acceleration_scale) == 28);
static_assert(offsetof(Std140RawEmitter, min_lifetime) == 32);
static_assert(offsetof(Std140RawEmitter, max_lifetime) == 36);
static_assert(offsetof(Std140RawEmitter, padding0) == 40);
static_assert(offsetof(Std140RawEmitter, initial_velocity) == 48);
static_assert(offsetof(Std140RawEmitter, source_type) == 60);
static_assert(offsetof(Std140RawEmitter, source_sphere_radius) == 64);
static_assert(offsetof(Std140RawEmitter, padding1) == 68);
static_assert(offsetof(Std140RawEmitter, source_cone_direction) == 80);
static_assert(offsetof(Std140RawEmitter, source_cone_min_radius) == 92);
static_assert(offsetof(Std140RawEmitter, source_cone_max_radius) == 96);
static_assert(offsetof(Std140RawEmitter, source_cone_min_distance) == 100);
static_assert(offsetof(Std140RawEmitter, source_cone_max_distance) == 104);
static_assert(offsetof(Std140RawEmitter, padding2) == 108);

// The full record of an emitter; members of the other source shape are 0.
Std140RawEmitter to_raw(const Emitter& emitter, std::uint32_t emit);

// What a record past the emitter list holds: nothing to emit, zero padding.
// The other members keep their bytes.
void clear_unused(Std140RawEmitter& record);

}  // namespace veltrane::particles
