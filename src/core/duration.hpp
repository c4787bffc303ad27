#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace veltrane {

// A non-negative time span: whole seconds plus a nanosecond remainder below one
// second. Arithmetic is exact; subtraction saturates at zero.
struct Duration {
  std::uint64_t secs = 0;
  std::uint32_t nanos = 0;

  static constexpr std::uint32_t NANOS_PER_SEC = 1'000'000'000;

  static constexpr Duration from_nanos(std::uint64_t ns) {
    return {ns / NANOS_PER_SEC, static_cast<std::uint32_t>(ns % NANOS_PER_SEC)};
  }
  static constexpr Duration from_secs(std::uint64_t s) { return {s, 0}; }

  constexpr auto operator<=>(const Duration&) const = default;

  constexpr Duration operator+(Duration other) const {
    std::uint64_t s = secs + other.secs;
    std::uint32_t n = nanos + other.nanos;
    if (n >= NANOS_PER_SEC) {
      n -= NANOS_PER_SEC;
      ++s;
    }
    return {s, n};
  }
  constexpr Duration& operator+=(Duration other) { return *this = *this + other; }

  constexpr Duration saturating_sub(Duration other) const {
    if (*this <= other) return {};
    std::uint64_t s = secs - other.secs;
    std::uint32_t n;
    if (nanos >= other.nanos) {
      n = nanos - other.nanos;
    } else {
      n = nanos + NANOS_PER_SEC - other.nanos;
      --s;
    }
    return {s, n};
  }

  // Seconds as a 32-bit float: whole seconds and nanoseconds are converted
  // separately, then added.
  constexpr float as_secs_f32() const {
    return static_cast<float>(secs) + static_cast<float>(nanos) / 1e9f;
  }
};

// One sixtieth of a second, truncated to whole nanoseconds.
inline constexpr Duration FIXED_TIME_STEP = Duration::from_nanos(16'666'666);

using Instant = std::chrono::steady_clock::time_point;

// later - earlier, or zero when earlier is in fact later.
inline Duration elapsed_between(Instant earlier, Instant later) {
  if (later <= earlier) return {};
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(later - earlier).count();
  return Duration::from_nanos(static_cast<std::uint64_t>(ns));
}

}  // namespace veltrane
