#pragma once

// The frame loop: each frame polls the window's events, resizes the show when
// the framebuffer size changed, runs the fixed steps the frame's time holds,
// draws and swaps. The window, the show and the clock are parameters, so the
// loop runs the same against stand-ins.

#include <concepts>
#include <cstdint>

#include "core/duration.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "main/step_accumulator.hpp"

namespace veltrane {

template <class W>
concept FrameWindow = requires(W& window) {
  { window.should_close() } -> std::convertible_to<bool>;
  window.handle_events();
  { window.framebuffer_width() } -> std::convertible_to<std::uint32_t>;
  { window.framebuffer_height() } -> std::convertible_to<std::uint32_t>;
  window.swap_buffers();
};

template <class S>
concept FrameShow = requires(S& show, std::uint32_t size, Duration time) {
  show.resize(size, size);
  { show.fixed_step(time) } -> std::same_as<Result<void>>;
  show.draw(time, time);
};

// A monotonic clock: each call gives the instant now.
template <class C>
concept FrameClock = requires(C& clock) {
  { clock() } -> std::convertible_to<Instant>;
};

// Runs frames until the window's close flag is set, with the show prepared for
// width x height. Every fixed step of a frame and its draw see the same
// elapsed time, taken once per frame after the events. An error from a step
// ends the loop at once: no further step, no draw, no swap.
template <FrameWindow Window, FrameShow Show, FrameClock Clock>
Result<void> run_frame_loop(Window& window, Show& show, Clock&& now, std::uint32_t width, std::uint32_t height) {
  const auto log = logging::get("veltrane");
  const Instant start = now();
  StepAccumulator accumulator;
  VLOG_INFO(log, "Starting render loop...");
  std::uint32_t last_width = width;
  std::uint32_t last_height = height;
  Instant previous = start;

  while (!window.should_close()) {
    window.handle_events();
    if (window.framebuffer_width() != last_width || window.framebuffer_height() != last_height) {
      last_width = window.framebuffer_width();
      last_height = window.framebuffer_height();
      VLOG_DEBUG(log, "Resizing to {}x{}", last_width, last_height);
      show.resize(last_width, last_height);
    }
    const Instant frame = now();
    const Duration elapsed = elapsed_between(start, frame);
    const Duration frame_time = elapsed_between(previous, frame);
    accumulator.add(frame_time);
    while (accumulator.take_step()) VEL_TRY(show.fixed_step(elapsed));
    show.draw(elapsed, frame_time);
    window.swap_buffers();
    previous = frame;
  }
  VLOG_INFO(log, "Application exit");
  return {};
}

}  // namespace veltrane
