/*
 * Picks the clock the show plays by. It is the steady clock, unless VELTRANE_FRAME_TIME parses;
 * then the first reading is the real time and each later reading adds the fixed frame time.
 */
#include "main/show_clock.hpp"

#include <cmath>
#include <cstdlib>

#include "core/log.hpp"
#include "core/number_text.hpp"

namespace veltrane {

std::optional<std::chrono::nanoseconds> parse_frame_time(std::string_view text) {
  const auto seconds = parse_unsigned_decimal(text);
  if (!seconds || *seconds < 1e-9 || *seconds > MAX_FRAME_TIME_SECONDS) return std::nullopt;
  // Rounded to whole nanoseconds, so 0.5 gives 500000000 ns.
  return std::chrono::nanoseconds(std::llround(*seconds * 1e9));
}

ShowClock ShowClock::from_environment() {
  const char* text = std::getenv("VELTRANE_FRAME_TIME");
  if (text == nullptr) return ShowClock();
  const auto frame_time = parse_frame_time(text);
  if (!frame_time)
    VLOG_WARN(logging::get("veltrane::main::show_clock"),
              "VELTRANE_FRAME_TIME \"{}\" is not a number of seconds from 1e-9 to {}: the show follows the clock",
              text, MAX_FRAME_TIME_SECONDS);
  // A refused value leaves frame_time empty, so the show follows the real clock.
  return ShowClock(frame_time);
}

Instant ShowClock::operator()() {
  if (!frame_time_) return std::chrono::steady_clock::now();
  // The first fixed reading anchors on the real time; every later one ignores the real clock
  // completely.
  last_ = last_ ? *last_ + *frame_time_ : std::chrono::steady_clock::now();
  return *last_;
}

}  // namespace veltrane
