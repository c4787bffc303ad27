#pragma once

#include <limits>
#include <span>

#include <glm/vec3.hpp>

#include "volume/density.hpp"

namespace veltrane {

// A box of volume texture coordinates outside which every linearly filtered
// sample of a density texture is exactly 0. The ray cast takes no samples
// outside it: a zero sample adds nothing to any of its results.
struct NonzeroBox {
  glm::vec3 min{-std::numeric_limits<float>::infinity()};
  glm::vec3 max{std::numeric_limits<float>::infinity()};

  // No box: samples may be non-zero anywhere, also past the texture's edges
  // (a repeating texture).
  static NonzeroBox unbounded() { return {}; }
  // min above max: every sample is 0.
  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
};

// The box of a clamped-to-border texture (border 0) holding `values`, a cube
// of `dimension` texels a side, x fastest: the centres of the non-zero texels,
// widened by the linear filter's reach of one texel and by one texel more, far
// beyond the rounding of texture coordinates. Empty when every value is 0.
NonzeroBox nonzero_box(std::span<const float> values, std::uint32_t dimension);

inline NonzeroBox nonzero_box(const DensityData& data) { return nonzero_box(data.values(), VOLUME_DIMENSION); }

}  // namespace veltrane
