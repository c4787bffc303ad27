/*
 * Decodes PNG bytes through stb_image into a DecodedImage and gives per-colour-type names and
 * pixel sizes. Both lookup functions index arrays by the enum's underlying value, so their entries
 * must stay in ImageColorType's declaration order.
 */
#include "buffer/image.hpp"

#include <stb_image.h>

#include <cstring>
#include <limits>
#include <memory>

#include <fmt/format.h>

namespace veltrane {

std::string_view to_string(ImageColorType color_type) {
  static constexpr std::string_view names[] = {"L8",  "La8",   "Rgb8",   "Rgba8",  "L16",
                                               "La16", "Rgb16", "Rgba16", "Rgb32F", "Rgba32F"};
  return names[static_cast<std::size_t>(color_type)];
}

std::size_t bytes_per_pixel(ImageColorType color_type) {
  // Channel count times channel bytes: Rgb16 is 3 x 2 = 6, Rgba32F is 4 x 4 = 16.
  static constexpr std::size_t sizes[] = {1, 2, 3, 4, 2, 4, 6, 8, 12, 16};
  return sizes[static_cast<std::size_t>(color_type)];
}

Result<DecodedImage> decode_png(std::span<const std::uint8_t> bytes) {
  // stb_image takes the length as int, so a larger buffer could not be passed without truncation.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return fail("png image is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  // Checked before loading so that 16-bit files go through the 16-bit call and keep their
  // precision.
  const bool wide = stbi_is_16_bit_from_memory(data, length) != 0;
  int width = 0, height = 0, channels = 0;
  // Requesting 0 components keeps the file's own channel count; the unique_ptr frees stb's buffer
  // on every return path.
  std::unique_ptr<void, decltype(&stbi_image_free)> pixels(
      wide ? static_cast<void*>(stbi_load_16_from_memory(data, length, &width, &height, &channels, 0))
           : static_cast<void*>(stbi_load_from_memory(data, length, &width, &height, &channels, 0)),
      &stbi_image_free);
  if (!pixels) return fail(fmt::format("failed to decode png image: {}", stbi_failure_reason()));
  if (channels < 1 || channels > 4) return fail(fmt::format("png image has {} channels", channels));

  static constexpr ImageColorType narrow_types[] = {ImageColorType::L8, ImageColorType::La8,
                                                    ImageColorType::Rgb8, ImageColorType::Rgba8};
  static constexpr ImageColorType wide_types[] = {ImageColorType::L16, ImageColorType::La16,
                                                  ImageColorType::Rgb16, ImageColorType::Rgba16};
  DecodedImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  // The channel count picks the entry: 2 channels of 16 bits give La16, 3 of 8 bits give Rgb8.
  image.color_type = (wide ? wide_types : narrow_types)[channels - 1];
  // A 4x2 Rgb16 image needs 4 x 2 x 6 = 48 bytes, copied from stb's tightly packed output.
  image.pixels.resize(image.width * image.height * bytes_per_pixel(image.color_type));
  std::memcpy(image.pixels.data(), pixels.get(), image.pixels.size());
  return image;
}

}  // namespace veltrane
