#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace veltrane {

enum class ImageColorType : std::uint8_t {
  L8, La8, Rgb8, Rgba8, L16, La16, Rgb16, Rgba16, Rgb32F, Rgba32F,
};

std::string_view to_string(ImageColorType color_type);

// A decoded image: rows top first, tightly packed, channels in the order the
// colour type names them (16-bit channels in the machine's byte order).
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ImageColorType color_type = ImageColorType::Rgba8;
  std::vector<std::uint8_t> pixels;
};

// Bytes of one pixel of the colour type.
std::size_t bytes_per_pixel(ImageColorType color_type);

// Decodes a PNG file held in memory. An indexed image with a transparency
// table comes out as RGBA.
Result<DecodedImage> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace veltrane
