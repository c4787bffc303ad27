#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/duration.hpp"
#include "core/error.hpp"

namespace veltrane {

class Application;
class RenderPipeline;

namespace particles {
class ParticleScript;
}

// The show's scene file, relative to the working folder.
inline constexpr const char* DEMO_SCENE_PATH = "res/models/final/final.glb";

// The window's size at start-up, which the assembly prepares the show for.
inline constexpr std::uint32_t DEMO_WIDTH = 1920;
inline constexpr std::uint32_t DEMO_HEIGHT = 1080;

// The texture units the assembly takes after the scene load: the density
// volume, the transfer function, the particle sprite and its colour ramp (4),
// and the outputs of the passes: the six G-buffer layers, the occlusion, the
// two blurs, the nebula, the two volume boxes, the ray cast, the lighting and
// the particles (15). The scene's textures must leave them free.
inline constexpr std::uint32_t TEXTURE_UNITS_AFTER_SCENE_LOAD = 19;

// Everything the show owns between the window and the frame loop: scene,
// density volume, particles, shaders and the render pipeline. Members are
// released in the reverse order of their creation.
class Demo {
 public:
  // The assembly, run once the window and context exist.
  static Result<Demo> assemble(Application& app);
  // The same assembly from another scene file, on the current context.
  static Result<Demo> assemble_from(const std::string& scene_path);

  Demo(Demo&&) noexcept;
  Demo& operator=(Demo&&) noexcept;
  ~Demo();

  // One fixed step: scene updates, the per-step reset, the effect timeline and
  // the particle calls. An error ends the frame loop.
  Result<void> fixed_step(Duration elapsed);

  void resize(std::uint32_t width, std::uint32_t height);
  void draw(Duration elapsed, Duration frame_time);

  // What the assembly built, to look at.
  const RenderPipeline& pipeline() const;
  const particles::ParticleScript& particle_script() const;

  struct State;

 private:
  explicit Demo(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace veltrane
