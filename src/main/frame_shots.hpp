#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/duration.hpp"

namespace veltrane {

// Screenshots of the show at moments of its own clock, for checks of what it
// draws whatever the machine's speed. With VELTRANE_SHOTS set to moments in
// seconds ("1,14,56") and VELTRANE_SHOTS_DIR to a folder, the first frame
// drawn at or after each moment is read back before its swap and written to
// shot_<n>.png in that folder; then the line "shot_<n>.png <seconds>", the
// show time that frame drew, is appended to shots.txt there. Without both
// settings nothing is taken; with an empty folder or a list that is not one
// of seconds, nothing is taken either, and a warning says why. A shot or a
// line of shots.txt that cannot be written is warned of, and the show goes
// on.
class FrameShots {
 public:
  static FrameShots from_environment();
  // The shots that the texts of VELTRANE_SHOTS and VELTRANE_SHOTS_DIR ask
  // for (null for a setting that is not set).
  static FrameShots from_settings(const char* moments, const char* folder);
  FrameShots(std::filesystem::path folder, std::vector<double> moments);

  // After a frame's draw, before its swap: takes the window's back buffer of
  // width x height when the frame reaches the next moment.
  void after_draw(Duration elapsed, std::uint32_t width, std::uint32_t height);

 private:
  std::filesystem::path folder_;
  std::vector<double> moments_;
  std::size_t taken_ = 0;
};

// The moments of a comma-separated list of seconds from 0 on, each a plain
// decimal ("2", "0.5", "5e-1"), ascending; none for an empty or malformed
// list (an empty item, a sign, a blank, "inf").
std::vector<double> parse_moments(std::string_view text);

}  // namespace veltrane
