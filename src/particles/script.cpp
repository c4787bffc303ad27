/*
 * Drives the particle system for the rocket demo. start collects the scene objects named
 * "RocketPlume", builds the sprite and colour-ramp textures, creates the system and sets billboard
 * rendering with those textures. Each step, update_emitters passes the emitter list, the first
 * plume's transform and the elapsed seconds to apply_plume_change. update_config then copies the
 * step's collision switch and billboard size into the config, and update_system advances the
 * simulation by one fixed step. step_ carries values from the emitter stage to the config stage,
 * so the two must run in that order.
 */
#include "particles/script.hpp"

#include <memory>

#include "buffer/image.hpp"
#include "buffer/texture.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "gl/gl.hpp"
#include "particles/sprite.hpp"
#include "scene/scene.hpp"
#include "scene/scene_object.hpp"

namespace veltrane::particles {

namespace {

std::shared_ptr<Texture> make_sprite_texture(const DecodedImage& image) {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  Texture::from_image(*texture, image);
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  texture->set_wrap(GL_CLAMP_TO_BORDER);
  return texture;
}

// Linear filtering against the default (0, 0, 0, 0) border: a new particle
// samples half of the first texel.
std::shared_ptr<Texture> make_ramp_texture() {
  // Uses the same linear filtering and border wrap as the sprite, but on a one-dimensional
  // texture.
  auto texture = std::make_shared<Texture>(TextureTarget::Texture1D);
  texture->bind();
  // The 16 bytes of PARTICLE_COLOR_RAMP make four RGBA texels, one per ramp colour.
  texture->upload_1d(GL_RGBA, 4, GL_RGBA, GL_UNSIGNED_BYTE, PARTICLE_COLOR_RAMP);
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  texture->set_wrap(GL_CLAMP_TO_BORDER);
  return texture;
}

}  // namespace

Result<ParticleScript> ParticleScript::start(const Scene& scene, const ParticleSystem::Settings& settings) {
  std::vector<Shared<SceneObject>> rocket_plumes;
  // find_all_by_name appends to rocket_plumes, so plumes keep the order of the roots. Only the
  // first one found steers emitter 0.
  for (const auto& root : scene.objects) root.read()->find_all_by_name("RocketPlume", rocket_plumes);

  const auto log = logging::get("veltrane");
  VLOG_INFO(log, "Initializing particle system");
  const DecodedImage sprite_image =
      VEL_TRY_CTX(decode_png(default_particle_sprite_png()), "failed to load default particle sprite");
  auto sprite = make_sprite_texture(sprite_image);
  auto ramp = make_ramp_texture();

  auto system = VEL_TRY_CTX(ParticleSystem::create(settings), "failed to create particle system");
  // update_config later requires BillboardRendering, so the rendering chosen here has to stay a
  // billboard.
  VEL_TRY_CTX(system.update_config([&](ParticleConfig& config) {
    config.rendering = BillboardRendering{1.0f, sprite};
    config.color_over_lifetime = ramp;
  }),
              "failed to initialize particle config");

  auto shared = Shared<ParticleSystem>::make(std::move(system));
  VLOG_INFO(log, "Initialized particle system");
  return ParticleScript(std::move(rocket_plumes), std::move(shared));
}

Result<void> ParticleScript::update_emitters(Duration elapsed) {
  auto system = system_.write();
  const float t = elapsed.as_secs_f32();
  return with_context(system->update_emitters([&](std::vector<Emitter>& emitters) {
    std::optional<glm::mat4> first_plume;
    // With no plumes the callback passes an empty transform, but apply_plume_change still runs
    // with the emitter list.
    if (!rocket_plumes_.empty()) first_plume = rocket_plumes_[0].read()->global_transform();
    apply_plume_change(emitters, rocket_plumes_.size(), first_plume, t, step_);
  }),
                      "failed to update particle system emitters");
}

Result<void> ParticleScript::update_config() {
  auto system = system_.write();
  return with_context(system->update_config([&](ParticleConfig& config) {
    // These are reset_step's values, possibly changed by apply_plume_change in update_emitters
    // earlier this step. Without that call they stay at size 0.5 and collisions off.
    config.can_collide = step_.collisions_enabled;
    auto* billboard = std::get_if<BillboardRendering>(&config.rendering);
    if (billboard == nullptr) fatal("the particle system no longer draws billboards");
    billboard->size = step_.billboard_size;
  }),
                      "failed to update particle system config");
}

Result<void> ParticleScript::update_system() {
  auto system = system_.write();
  // The simulation always advances by FIXED_TIME_STEP; the elapsed time only shapes the emitter
  // settings.
  return with_context(system->update(FIXED_TIME_STEP), "failed to update particle system");
}

}  // namespace veltrane::particles
