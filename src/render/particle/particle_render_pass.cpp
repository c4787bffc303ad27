#include "render/particle/particle_render_pass.hpp"

#include <fmt/format.h>

#include "buffer/frame_buffer.hpp"
#include "gl/gl.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<ParticleRenderPass>> ParticleRenderPass::create(Shared<particles::ParticleSystem> system) {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  texture->set_min_filter(GL_NEAREST);
  texture->set_mag_filter(GL_NEAREST);
  texture->set_wrap(GL_CLAMP_TO_EDGE);
  texture->set_max_level(0);
  return std::unique_ptr<ParticleRenderPass>(new ParticleRenderPass(std::move(texture), std::move(system)));
}

std::string ParticleRenderPass::to_string() const {
  return fmt::format("ParticleRenderPass {{ positions: {}, normals: {}, depth: {}, color: {}, system: {} }}",
                     positions.to_string(), normals.to_string(), depth.to_string(), color.to_string(),
                     system.read()->to_string());
}

void ParticleRenderPass::resize(std::uint32_t width, std::uint32_t height) {
  color.storage->bind();
  color.storage->allocate_2d(GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                             GL_FLOAT);
  auto particles = system.write();
  auto& shader = particles->particle_shader();
  shader.program.use();
  shader.aspect.set(static_cast<float>(width) / static_cast<float>(height));
}

void ParticleRenderPass::attach(FrameBuffer& frame_buffer) {
  frame_buffer.attach(*color.storage, Attachment::Color(0), GL_FRAMEBUFFER);
}

void ParticleRenderPass::draw(const DrawContext& context) {
  const glm::mat4 view_project = context.scene.view_project_matrix;
  auto particles = system.write();

  auto& compute = particles->update_shader();
  compute.program.use();
  compute.view_project_matrix.set(view_project);
  compute.scene_positions.set(positions.storage);
  compute.scene_normals.set(normals.storage);

  auto& render = particles->particle_shader();
  render.program.use();
  render.view_project_matrix.set(view_project);

  particles->render();
}

}  // namespace veltrane
