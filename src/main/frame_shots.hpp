#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/duration.hpp"

namespace veltrane {

// Screenshots of the show at moments of its own clock, for checks of what it
// draws whatever the machine's speed. With VELTRANE_SHOTS set to moments in
// seconds ("1,14,56") and VELTRANE_SHOTS_DIR to a folder, the first frame
// drawn at or after each moment is read back before its swap and written to
// shot_<n>.png in that folder; then the line "shot_<n>.png <seconds>", the
// show time that frame drew, is appended to shots.txt there. Without both
// settings nothing is taken.
class FrameShots {
 public:
  static FrameShots from_environment();
  FrameShots(std::filesystem::path folder, std::vector<double> moments);

  // After a frame's draw, before its swap: takes the window's back buffer of
  // width x height when the frame reaches the next moment.
  void after_draw(Duration elapsed, std::uint32_t width, std::uint32_t height);

 private:
  std::filesystem::path folder_;
  std::vector<double> moments_;
  std::size_t taken_ = 0;
};

// The moments of a comma-separated list of seconds, ascending; none for an
// empty or malformed list.
std::vector<double> parse_moments(const std::string& text);

}  // namespace veltrane
