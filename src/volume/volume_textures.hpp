#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include <glm/vec4.hpp>

#include "buffer/texture.hpp"
#include "volume/density.hpp"

namespace veltrane {

// Premultiplied colour of a texel: each channel c / 255 times the opacity,
// in single precision (c / 255 first).
constexpr glm::vec4 premultiplied(float r, float g, float b, float opacity) {
  return {r / 255.0f * opacity, g / 255.0f * opacity, b / 255.0f * opacity, opacity};
}

// Density to premultiplied colour: transparent up to 1/8, then dark red to
// orange, never more opaque than 0.005 per sample.
inline constexpr std::array<glm::vec4, 4> VOLUME_TRANSFER_FUNCTION = {
    premultiplied(0, 0, 0, 0.0f),
    premultiplied(69, 24, 4, 0.001f),
    premultiplied(193, 68, 14, 0.0025f),
    premultiplied(231, 125, 17, 0.005f),
};

// A density volume as a GL_R32F 3D texture of `dimension` texels a side
// (values x fastest): linear filtering and a transparent border, so samples
// outside the unit cube read 0.
std::shared_ptr<Texture> create_density_texture(std::span<const float> values, std::uint32_t dimension);
inline std::shared_ptr<Texture> create_density_texture(const DensityData& data) {
  return create_density_texture(data.values(), VOLUME_DIMENSION);
}

// The four-texel GL_RGBA32F 1D transfer function, linear and edge-clamped.
Texture create_transfer_function_texture();

}  // namespace veltrane
