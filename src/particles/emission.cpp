/*
 * Computes per-step emission counts, clamping the rounded float into u32 range before the burst is
 * added.
 */
#include "particles/emission.hpp"

#include <cmath>
#include <limits>

namespace veltrane::particles {

namespace {

std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0f)) return 0;  // negative and NaN
  // 2^32 itself does not fit in a u32, so it and anything above map to the maximum.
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
