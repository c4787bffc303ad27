#pragma once

#include <cstdint>

#include "application/application.hpp"
#include "core/duration.hpp"
#include "core/error.hpp"
#include "main/demo.hpp"
#include "main/frame_shots.hpp"

namespace veltrane {

// The demo as the frame loop drives it, with the frame shots taken after each
// draw, before the swap.
struct ShownDemo {
  Demo& demo;
  const Application& app;
  FrameShots shots;

  void resize(std::uint32_t width, std::uint32_t height) { demo.resize(width, height); }
  Result<void> fixed_step(Duration elapsed) { return demo.fixed_step(elapsed); }
  void draw(Duration elapsed, Duration frame_time) {
    demo.draw(elapsed, frame_time);
    shots.after_draw(elapsed, app.framebuffer_width(), app.framebuffer_height());
  }
};

}  // namespace veltrane
