/*
 * Decodes a PNG into packed 8-bit RGB and measures rectangular regions given as fractions of its
 * size. Both measurements walk pixels through for_each_pixel, so they agree on which pixels a
 * region covers.
 */
#include "support/showtest_frame.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>

namespace veltrane::testing {

std::optional<Frame> Frame::load(const std::filesystem::path& png) {
  int width = 0, height = 0, channels = 0;
  // The last argument forces three channels whatever the file holds, so the copy below is always
  // width * height * 3 bytes.
  unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
  if (pixels == nullptr) return std::nullopt;
  std::vector<unsigned char> rgb(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
  stbi_image_free(pixels);
  return Frame(width, height, std::move(rgb));
}

template <typename PerPixel>
void Frame::for_each_pixel(const FrameRegion& region, PerPixel per_pixel) const {
  // Fractions round to the nearest pixel edge, clamped to 0..size, and right/bottom are exclusive:
  // at width 1920, left 0.25 and right 0.5 give columns 480 to 959.
  const auto column = [&](double f) { return std::clamp(static_cast<int>(std::lround(f * width_)), 0, width_); };
  const auto row = [&](double f) { return std::clamp(static_cast<int>(std::lround(f * height_)), 0, height_); };
  for (int y = row(region.top); y < row(region.bottom); ++y)
    for (int x = column(region.left); x < column(region.right); ++x)
      per_pixel(&rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3]);
}

double Frame::mean_brightness(const FrameRegion& region) const {
  double sum = 0.0;
  std::size_t count = 0;
  for_each_pixel(region, [&](const unsigned char* p) {
    sum += (p[0] + p[1] + p[2]) / 3.0;
    ++count;
  });
  // A region that rounds to no pixels (left == right, say) gives 0 instead of dividing by zero.
  return count == 0 ? 0.0 : sum / count;
}

double Frame::share_brighter_than(const FrameRegion& region, int level) const {
  std::size_t brighter = 0, count = 0;
  for_each_pixel(region, [&](const unsigned char* p) {
    // Only the brightest channel counts, so a pure red pixel of 200 exceeds level 150; level 255
    // is never exceeded.
    if (std::max({p[0], p[1], p[2]}) > level) ++brighter;
    ++count;
  });
  return count == 0 ? 0.0 : static_cast<double>(brighter) / count;
}

std::string to_string(const FrameRegion& region) {
  return fmt::format("[{:.2f}, {:.2f}] to [{:.2f}, {:.2f}]", region.left, region.top, region.right,
                     region.bottom);
}

}  // namespace veltrane::testing
