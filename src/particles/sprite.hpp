#pragma once

#include <cstdint>
#include <span>

namespace veltrane::particles {

// The particle sprite as an embedded PNG: 256 x 256, 8-bit indexed, a palette
// of 255 white entries and a transparency table giving index i the alpha
// i + 1, so the image is a white disc whose alpha falls radially from 255 at
// the centre to 1 (never 0) from 124 pixels outward.
std::span<const std::uint8_t> default_particle_sprite_png();

// The colour over a particle's life: white, yellow-orange, orange-red, black.
inline constexpr std::uint8_t PARTICLE_COLOR_RAMP[16] = {
    255, 255, 255, 255, 255, 200, 68, 255, 255, 118, 68, 255, 0, 0, 0, 255};

}  // namespace veltrane::particles
