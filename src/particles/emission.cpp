#include "particles/emission.hpp"

#include <cmath>
#include <limits>
#include <random>

namespace veltrane::particles {

float unit_float_from_bits(std::uint32_t bits) {
  return static_cast<float>(bits >> 8) * 0x1p-24f;
}

std::uint32_t next_random_bits() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<std::uint32_t>(generator());
}

namespace {

std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0f)) return 0;  // negative and NaN
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::uint32_t emission_count(float emit_rate, float dt, float r, std::uint32_t burst) {
  const float x = emit_rate * dt;
  const float n = x < r ? std::floor(x) : std::ceil(x);
  return saturate_u32(n) + burst;
}

}  // namespace veltrane::particles
