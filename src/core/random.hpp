#pragma once

#include <cstdint>
#include <random>

namespace veltrane {

// A float in [0, 1) from the top 24 bits of one 32-bit output: every value is
// exact in single precision, so 1 can never come out.
constexpr float unit_float(std::uint32_t output) {
  return static_cast<float>(output >> 8) * 0x1p-24f;
}

// The calling thread's generator, seeded from the platform's entropy source
// on first use, so draws differ from run to run; a test seeds it for a
// repeatable sequence.
std::mt19937& thread_generator();

// A float in [0, 1) from one draw of the calling thread's generator.
inline float next_unit_float() { return unit_float(static_cast<std::uint32_t>(thread_generator()())); }

}  // namespace veltrane
