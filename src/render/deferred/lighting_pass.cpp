/*
 * Runs the lighting shader as a pipeline pass. create makes the colour screen texture and loads
 * the shader; resize and attach hand that texture to the screen-texture helpers; draw feeds the
 * five input textures, the eye position and the scene's three light lists to the shader, then
 * draws one screen triangle.
 */
#include "render/deferred/lighting_pass.hpp"

#include <fmt/format.h>

#include "core/release.hpp"
#include "mesh/screen_triangle.hpp"
#include "render/screen_texture.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<DeferredPbrLightingPass>> DeferredPbrLightingPass::create() {
  auto color = make_screen_texture();
  auto shader = VEL_TRY_CTX(DeferredPbrLightingShader::create(), "failed to setup deferred pbr lighting shader");
  return std::unique_ptr<DeferredPbrLightingPass>(new DeferredPbrLightingPass(std::move(color), std::move(shader)));
}

DeferredPbrLightingPass::DeferredPbrLightingPass(std::shared_ptr<Texture> color, DeferredPbrLightingShader shader)
    : color{std::move(color)}, shader(std::move(shader)) {}

DeferredPbrLightingPass::~DeferredPbrLightingPass() {
  release_in_order(positions, normals, albedo, ao_roughness_metalness, ssao, color, shader);
}

std::string DeferredPbrLightingPass::to_string() const {
  return fmt::format(
      "DeferredPbrLightingPass {{ positions: {}, normals: {}, albedo: {}, ao_roughness_metalness: {}, ssao: {}, "
      "color: {}, shader: {} }}",
      positions.to_string(), normals.to_string(), albedo.to_string(), ao_roughness_metalness.to_string(),
      ssao.to_string(), color.to_string(), shader.to_string());
}

void DeferredPbrLightingPass::resize(std::uint32_t width, std::uint32_t height) {
  // The colour image is re-specified at the new size on every resize, as GL_RGBA16F with GL_RGBA
  // transfer format.
  resize_screen_texture(*color.storage, GL_RGBA16F, GL_RGBA, width, height);
}

void DeferredPbrLightingPass::attach(FrameBuffer& frame_buffer) {
  attach_screen_texture(*color.storage, frame_buffer);
}

void DeferredPbrLightingPass::draw(const DrawContext& context) {
  const Scene& scene = context.scene;
  shader.program.use();
  shader.uniforms.eye_position.set(scene.eye_position);
  // Each sampler gets the input's storage as held at draw time, so textures re-specified by the
  // passes that produce them are picked up without extra work here.
  shader.uniforms.position_texture.set(positions.storage);
  shader.uniforms.normal_texture.set(normals.storage);
  shader.uniforms.albedo_texture.set(albedo.storage);
  shader.uniforms.ao_roughness_metalness_texture.set(ao_roughness_metalness.storage);
  shader.uniforms.ssao_texture.set(ssao.storage);
  // The light arrays are uploaded whole every frame, so edits to the scene's light lists show on
  // the next draw without any dirty flag.
  shader.uniforms.directional_lights.set(scene.directional_lights);
  shader.uniforms.point_lights.set(scene.point_lights);
  shader.uniforms.spot_lights.set(scene.spot_lights);
  // One triangle covering the viewport runs the fragment program once per pixel.
  context.screen_triangle.draw();
}

}  // namespace veltrane
