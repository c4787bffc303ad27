/*
 * Runs the volume ray casting pass as a single full-screen triangle. create makes the colour
 * texture, the depth buffer and the shader from a VolumeInfo. The inputs front, back, positions
 * and transfer_function are not set by the constructor, and draw passes each one's storage to the
 * shader together with the camera, the box placement and the volume's nonzero bounds. The
 * destructor releases those inputs first, then color, depth, volume and shader.
 */
#include "render/volume/raycast_pass.hpp"

#include <fmt/format.h>

#include "core/release.hpp"
#include "mesh/screen_triangle.hpp"
#include "render/color_depth_target.hpp"
#include "render/volume/volume_model_matrix.hpp"
#include "render_state/depth_mask_guard.hpp"
#include "render_state/depth_test_guard.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<VolumeRaycastPass>> VolumeRaycastPass::create(VolumeInfo volume) {
  auto color = make_linear_color_texture();
  auto depth = std::make_shared<RenderBuffer>();
  auto shader = VEL_TRY_CTX(VolumeRaycastShader::create(), "failed to setup volume raycast shader");
  return std::unique_ptr<VolumeRaycastPass>(
      new VolumeRaycastPass(std::move(color), std::move(depth), std::move(volume), std::move(shader)));
}

VolumeRaycastPass::VolumeRaycastPass(std::shared_ptr<Texture> color,
                                     std::shared_ptr<RenderBuffer> depth, VolumeInfo volume,
                                     VolumeRaycastShader shader)
    : color{std::move(color)},
      depth{std::move(depth)},
      volume(std::move(volume)),
      shader(std::move(shader)) {}

VolumeRaycastPass::~VolumeRaycastPass() {
  release_in_order(transfer_function, front, back, positions, color, depth, volume, shader);
}

std::string VolumeRaycastPass::to_string() const {
  return fmt::format(
      "VolumeRaycastPass {{ transfer_function: {}, front: {}, back: {}, positions: {}, color: {}, "
      "depth: {}, volume: {}, shader: {} }}",
      transfer_function.to_string(), front.to_string(), back.to_string(), positions.to_string(),
      color.to_string(), depth.to_string(), volume.to_string(), shader.to_string());
}

void VolumeRaycastPass::resize(std::uint32_t width, std::uint32_t height) {
  allocate_color_depth(*color.storage, *depth.storage, width, height);
}

void VolumeRaycastPass::attach(FrameBuffer& frame_buffer) {
  attach_color_depth(frame_buffer, *color.storage, *depth.storage);
}

void VolumeRaycastPass::draw(const DrawContext& context) {
  shader.program.use();
  // The entry and exit point textures and the positions texture are read straight from the linked
  // inputs' storage, as they are at the time of the draw.
  shader.uniforms.front.set(front.storage);
  shader.uniforms.back.set(back.storage);
  shader.uniforms.positions.set(positions.storage);
  shader.uniforms.transfer_function.set(transfer_function.storage);
  shader.uniforms.eye_position.set(context.scene.eye_position);
  shader.uniforms.model_matrix.set(volume_model_matrix());
  shader.uniforms.view_project_matrix.set(context.scene.view_project_matrix);
  shader.uniforms.bounding_box_size.set(volume.size);
  // The volume's nonzero bounds are passed as a minimum and a maximum corner.
  shader.uniforms.nonzero_min.set(volume.nonzero.min);
  shader.uniforms.nonzero_max.set(volume.nonzero.max);
  shader.uniforms.volume.set(volume.texture);
  color.storage->bind();
  depth.storage->bind();

  // Both guards hold their depth state only until draw returns.
  const DepthMaskGuard depth_mask;
  const DepthTestGuard depth_test;
  glEnable(GL_BLEND);
  // This blend takes colour that is already multiplied by alpha: source (0.5, 0, 0, 0.5) over
  // destination (0, 0, 1, 1) gives (0.5, 0, 0.5, 1).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The equation is set explicitly, so the result does not depend on what an earlier pass left
  // set.
  glBlendEquation(GL_FUNC_ADD);
  context.screen_triangle.draw();
  // Blending is switched off again for the passes that follow.
  glDisable(GL_BLEND);
}

}  // namespace veltrane
