#pragma once

#include "core/duration.hpp"

namespace veltrane {

// Collects frame time and hands it out in whole fixed steps; the remainder
// below one step is carried to the next frame.
class StepAccumulator {
 public:
  void add(Duration frame_time) { pending_ += frame_time; }

  bool take_step() {
    if (pending_ < FIXED_TIME_STEP) return false;
    pending_ = pending_.saturating_sub(FIXED_TIME_STEP);
    return true;
  }

  Duration pending() const { return pending_; }

 private:
  Duration pending_;
};

}  // namespace veltrane
