#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "core/duration.hpp"

namespace veltrane {

// The longest fixed frame time, in seconds. A frame runs all the fixed steps
// its time holds before it draws and reads the window's events again: two
// seconds are 120 steps of a sixtieth, a few seconds of work on the software
// rasteriser while the plume emits at its full rate, and each second more
// adds 60 (a frame time of a million seconds, sixty million, and the window
// answers no key for days). Up to it the nanoseconds are exact in a double,
// and the clock's 64-bit nanoseconds last for centuries of frames.
inline constexpr double MAX_FRAME_TIME_SECONDS = 2.0;

// The clock the show plays by: the monotonic clock, or one that moves on by
// a fixed frame time at each reading after the first, so that every machine
// draws the same frames at the same show times however long each takes (the
// frame loop reads it once at the start and once per frame).
class ShowClock {
 public:
  // Fixed when VELTRANE_FRAME_TIME holds a frame time that parse_frame_time
  // accepts; any other value is refused with a warning.
  static ShowClock from_environment();
  explicit ShowClock(std::optional<std::chrono::nanoseconds> frame_time = std::nullopt)
      : frame_time_(frame_time) {}

  Instant operator()();

 private:
  std::optional<std::chrono::nanoseconds> frame_time_;
  std::optional<Instant> last_;
};

// The frame time of a number of seconds from 1e-9 (a nanosecond) to
// MAX_FRAME_TIME_SECONDS, written as a plain decimal ("2", "0.5", "5e-1"),
// rounded to whole nanoseconds; none for any other text.
std::optional<std::chrono::nanoseconds> parse_frame_time(std::string_view text);

}  // namespace veltrane
