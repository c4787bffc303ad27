#include "particles/emission.hpp"

#include <cmath>
#include <limits>

namespace veltrane::particles {

float unit_float_from_bits(std::uint32_t bits) {
  return static_cast<float>(bits >> 8) * 0x1p-24f;
}

std::mt19937& random_bits_generator() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return generator;
}

std::uint32_t next_random_bits() { return static_cast<std::uint32_t>(random_bits_generator()()); }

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
