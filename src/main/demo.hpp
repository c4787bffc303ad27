#pragma once

#include <cstdint>
#include <memory>

#include "core/duration.hpp"
#include "core/error.hpp"

namespace veltrane {

class Application;

// Everything the show owns between the window and the frame loop: scene,
// density volume, particles, shaders and the render pipeline. Members are
// released in the reverse order of their creation.
class Demo {
 public:
  // The assembly, run once the window and context exist.
  static Result<Demo> assemble(Application& app);

  Demo(Demo&&) noexcept;
  Demo& operator=(Demo&&) noexcept;
  ~Demo();

  // One fixed step: scene updates, the per-step reset, the effect timeline and
  // the particle calls. An error ends the frame loop.
  Result<void> fixed_step(Duration elapsed);

  void resize(std::uint32_t width, std::uint32_t height);
  void draw(Duration elapsed, Duration frame_time);

  struct State;

 private:
  explicit Demo(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace veltrane
