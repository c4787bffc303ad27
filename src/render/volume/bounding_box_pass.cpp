/*
 * Runs the volume bounding box pass. create makes a colour texture and a depth buffer and builds
 * the shader. resize allocates both at the full window size, attach binds them to a frame buffer,
 * and draw rasterises the cube, placed by volume_model_matrix and sized by the volume, with the
 * face culling chosen at creation. The destructor releases the texture, the depth buffer, the
 * shader and the volume, in that order.
 */
#include "render/volume/bounding_box_pass.hpp"

#include <fmt/format.h>

#include "core/release.hpp"
#include "mesh/simple.hpp"
#include "render/color_depth_target.hpp"
#include "render/volume/volume_model_matrix.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<VolumeBoundingBoxPass>> VolumeBoundingBoxPass::create(VolumeInfo volume,
                                                                             CullFace culling) {
  auto positions = make_linear_color_texture();
  auto depth = std::make_shared<RenderBuffer>();
  auto shader =
      VEL_TRY_CTX(VolumeBoundingBoxShader::create(), "failed to setup volume bounding box shader");
  return std::unique_ptr<VolumeBoundingBoxPass>(new VolumeBoundingBoxPass(
      culling, std::move(positions), std::move(depth), std::move(shader), std::move(volume)));
}

VolumeBoundingBoxPass::VolumeBoundingBoxPass(CullFace culling, std::shared_ptr<Texture> positions,
                                             std::shared_ptr<RenderBuffer> depth,
                                             VolumeBoundingBoxShader shader, VolumeInfo volume)
    : culling(culling),
      positions{std::move(positions)},
      depth{std::move(depth)},
      shader(std::move(shader)),
      volume(std::move(volume)) {}

VolumeBoundingBoxPass::~VolumeBoundingBoxPass() { release_in_order(positions, depth, shader, volume); }

std::string VolumeBoundingBoxPass::to_string() const {
  return fmt::format(
      "VolumeBoundingBoxPass {{ culling: {}, positions: {}, depth: {}, shader: {}, volume: {} }}",
      veltrane::to_string(culling), positions.to_string(), depth.to_string(), shader.to_string(),
      volume.to_string());
}

void VolumeBoundingBoxPass::resize(std::uint32_t width, std::uint32_t height) {
  allocate_color_depth(*positions.storage, *depth.storage, width, height);
}

void VolumeBoundingBoxPass::attach(FrameBuffer& frame_buffer) {
  attach_color_depth(frame_buffer, *positions.storage, *depth.storage);
}

void VolumeBoundingBoxPass::draw(const DrawContext& context) {
  // The culling mode decides which points are written: the exit points with front faces culled,
  // the entry points with back faces culled.
  const CullFaceGuard cull(culling);
  positions.storage->bind();
  depth.storage->bind();
  shader.program.use();
  // The volume's size is sent on every draw, so a change to volume.size shows on the next frame.
  shader.uniforms.bounding_box_size.set(volume.size);
  // volume_model_matrix takes no arguments, so the box's placement never depends on this pass's
  // volume.
  shader.uniforms.model_matrix.set(volume_model_matrix());
  shader.uniforms.view_project_matrix.set(context.scene.view_project_matrix);
  context.cube.draw();
}

}  // namespace veltrane
