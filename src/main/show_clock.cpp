#include "main/show_clock.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/log.hpp"

namespace veltrane {

ShowClock ShowClock::from_environment() {
  const char* text = std::getenv("VELTRANE_FRAME_TIME");
  if (text == nullptr) return ShowClock();
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(seconds >= 1e-9) || !std::isfinite(seconds)) {
    VLOG_WARN(logging::get("veltrane::main::show_clock"),
              "VELTRANE_FRAME_TIME \"{}\" is not a number of seconds from 1e-9 on: the show follows the clock", text);
    return ShowClock();
  }
  return ShowClock(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
}

Instant ShowClock::operator()() {
  if (!frame_time_) return std::chrono::steady_clock::now();
  last_ = last_ ? *last_ + *frame_time_ : std::chrono::steady_clock::now();
  return *last_;
}

}  // namespace veltrane
