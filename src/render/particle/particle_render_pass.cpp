/*
 * Implements the particle pass, which lives on the heap and shares its particle system with
 * others. resize and draw each take the system for writing for the whole call. resize re-specifies
 * the colour image as RGBA and passes the window's aspect ratio to the particle program. draw
 * first gives the update program the view-projection and the G-buffer images, then gives the
 * particle program the view-projection, then lets the system render.
 */
#include "render/particle/particle_render_pass.hpp"

#include <fmt/format.h>

#include "gl/gl.hpp"
#include "render/screen_texture.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<ParticleRenderPass>> ParticleRenderPass::create(Shared<particles::ParticleSystem> system) {
  return std::unique_ptr<ParticleRenderPass>(new ParticleRenderPass(make_screen_texture(), std::move(system)));
}

std::string ParticleRenderPass::to_string() const {
  return fmt::format("ParticleRenderPass {{ positions: {}, normals: {}, depth: {}, color: {}, system: {} }}",
                     positions.to_string(), normals.to_string(), depth.to_string(), color.to_string(),
                     system.read()->to_string());
}

void ParticleRenderPass::resize(std::uint32_t width, std::uint32_t height) {
  resize_screen_texture(*color.storage, GL_RGBA, GL_RGBA, width, height);
  auto particles = system.write();
  auto& shader = particles->particle_shader();
  shader.program.use();
  // Width over height, so 1920 by 1080 gives about 1.778. The program is made current first so
  // that the set reaches it.
  shader.uniforms.aspect.set(static_cast<float>(width) / static_cast<float>(height));
}

void ParticleRenderPass::attach(FrameBuffer& frame_buffer) {
  attach_screen_texture(*color.storage, frame_buffer);
}

void ParticleRenderPass::draw(const DrawContext& context) {
  const glm::mat4 view_project = context.scene.view_project_matrix;
  auto particles = system.write();

  auto& compute = particles->update_shader();
  compute.program.use();
  compute.uniforms.view_project_matrix.set(view_project);
  compute.uniforms.scene_positions.set(positions.storage);
  compute.uniforms.scene_normals.set(normals.storage);

  auto& render = particles->particle_shader();
  render.program.use();
  render.uniforms.view_project_matrix.set(view_project);

  // Render runs only after both programs have their uniforms for this frame.
  particles->render();
}

}  // namespace veltrane
