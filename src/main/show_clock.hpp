#pragma once

#include <chrono>
#include <optional>

#include "core/duration.hpp"

namespace veltrane {

// The clock the show plays by: the monotonic clock, or one that moves on by
// a fixed frame time at each reading after the first, so that every machine
// draws the same frames at the same show times however long each takes (the
// frame loop reads it once at the start and once per frame).
class ShowClock {
 public:
  // Fixed when VELTRANE_FRAME_TIME holds a number of seconds (a nanosecond or more).
  static ShowClock from_environment();
  explicit ShowClock(std::optional<std::chrono::nanoseconds> frame_time = std::nullopt)
      : frame_time_(frame_time) {}

  Instant operator()();

 private:
  std::optional<std::chrono::nanoseconds> frame_time_;
  std::optional<Instant> last_;
};

}  // namespace veltrane
