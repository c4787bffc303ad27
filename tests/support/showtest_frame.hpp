#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// A part of a frame in fractions of its width and height (0 to 1, left/top
// inclusive), so that a check reads the same at every resolution.
struct FrameRegion {
  double left;
  double top;
  double right;
  double bottom;
};

// A screenshot of the program decoded to 8-bit RGB, for cheap checks of what
// the real frames show.
class Frame {
 public:
  // None when the file is missing or not an image.
  static std::optional<Frame> load(const std::filesystem::path& png);

  int width() const { return width_; }
  int height() const { return height_; }
  // Mean of the three channels over the region, 0 to 255.
  double mean_brightness(const FrameRegion& region) const;
  // Share of the region's pixels whose brightest channel exceeds `level`.
  double share_brighter_than(const FrameRegion& region, int level) const;

 private:
  Frame(int width, int height, std::vector<unsigned char> rgb)
      : width_(width), height_(height), rgb_(std::move(rgb)) {}
  template <typename PerPixel>
  void for_each_pixel(const FrameRegion& region, PerPixel per_pixel) const;

  int width_;
  int height_;
  std::vector<unsigned char> rgb_;
};

std::string to_string(const FrameRegion& region);

}  // namespace veltrane::testing
