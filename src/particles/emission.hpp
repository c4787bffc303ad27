#pragma once

#include <cstdint>
#include <random>

namespace veltrane::particles {

// A uniform value in [0, 1) with 24 bits of resolution from one 32-bit draw.
float unit_float_from_bits(std::uint32_t bits);

// The calling thread's generator, seeded from the system's entropy source on
// first use; a test seeds it for a repeatable sequence.
std::mt19937& random_bits_generator();

// One 32-bit draw of the calling thread's generator.
std::uint32_t next_random_bits();

// Particles an emitter releases in one step of dt seconds: x = rate * dt is
// rounded down when x < r (r uniform in [0, 1)), else up. Below one particle
// a step that keeps the rate on average (one particle with probability x);
// from one up, x < r never holds, so a fractional x is always rounded up. The
// result saturates to u32 and the one-step burst is added with wrap-around.
std::uint32_t emission_count(float emit_rate, float dt, float r, std::uint32_t burst);

}  // namespace veltrane::particles
