#pragma once

#include <vector>

#include "core/duration.hpp"
#include "core/error.hpp"
#include "core/release.hpp"
#include "core/shared.hpp"
#include "particles/plume.hpp"
#include "particles/system.hpp"

namespace veltrane {
class Scene;
struct SceneObject;
}  // namespace veltrane

namespace veltrane::particles {

// The demo's use of the particle system: one emitter that follows the first
// scene object named "RocketPlume", shaped by its scale and switched by the
// elapsed time, drawn as textured billboards.
//
// Each fixed step the demo calls, in order: reset_step(), its own effect
// timeline, then update_emitters(elapsed), update_config() and update_system().
class ParticleScript {
 public:
  // Finds the plumes among the scene's trees, builds the sprite and the colour
  // ramp, creates the system and configures it for billboards.
  static Result<ParticleScript> start(const Scene& scene,
                                      const ParticleSystem::Settings& settings = ParticleSystem::Settings{});

  ParticleScript(ParticleScript&&) noexcept = default;
  ParticleScript& operator=(ParticleScript&&) = delete;
  // Releases the system's share, then the plumes.
  ~ParticleScript() { release_in_order(system_, rocket_plumes_); }

  // The system, for the particle render pass's share.
  const Shared<ParticleSystem>& system() const { return system_; }
  const std::vector<Shared<SceneObject>>& rocket_plumes() const { return rocket_plumes_; }
  const PlumeStep& step_state() const { return step_; }

  // Just before the frame loop: the plume's previous position is the origin.
  void begin_frame_loop() { step_.last_plume_position = glm::vec3(0.0f); }

  // The values that live for one step: size 0.5, collisions off.
  void reset_step() {
    step_.billboard_size = 0.5f;
    step_.collisions_enabled = false;
  }

  // elapsed: time since the frame loop started, the same for every step of a frame.
  Result<void> update_emitters(Duration elapsed);
  Result<void> update_config();
  Result<void> update_system();

 private:
  ParticleScript(std::vector<Shared<SceneObject>> rocket_plumes, Shared<ParticleSystem> system)
      : rocket_plumes_(std::move(rocket_plumes)), system_(std::move(system)) {}

  std::vector<Shared<SceneObject>> rocket_plumes_;
  PlumeStep step_;
  Shared<ParticleSystem> system_;
};

}  // namespace veltrane::particles
