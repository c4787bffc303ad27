#pragma once

#include <cstdint>

namespace veltrane::particles {

// Particles an emitter releases in one step of dt seconds: x = rate * dt is
// rounded down when x < r (r uniform in [0, 1)), else up. Below one particle
// a step that keeps the rate on average (one particle with probability x);
// from one up, x < r never holds, so a fractional x is always rounded up. The
// result saturates to u32 and the one-step burst is added with wrap-around.
std::uint32_t emission_count(float emit_rate, float dt, float r, std::uint32_t burst);

}  // namespace veltrane::particles
