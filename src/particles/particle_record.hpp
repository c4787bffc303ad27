#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane::particles {

// One particle as the compute program stores it (GLSL struct Particle, std430
// array element). Only the GPU writes these; the host never touches particle
// data, it only sizes the buffers and points the vertex attributes at them.
struct Std430Particle {
  float position[3];
  float padding0;
  float velocity[3];
  float padding1;
  float acceleration[3];
  float padding2;
  float color[4];
  float max_lifetime;
  float lifetime;  // 0 or less: dead
  float padding3[2];
};

static_assert(sizeof(Std430Particle) == 80);
static_assert(offsetof(Std430Particle, position) == 0);
static_assert(offsetof(Std430Particle, velocity) == 16);
static_assert(offsetof(Std430Particle, acceleration) == 32);
static_assert(offsetof(Std430Particle, color) == 48);
static_assert(offsetof(Std430Particle, max_lifetime) == 64);
static_assert(offsetof(Std430Particle, lifetime) == 68);

// Particles per storage buffer in the shipped program (256,000,000 bytes).
inline constexpr std::uint64_t PARTICLE_CAPACITY = 3'200'000;

}  // namespace veltrane::particles
