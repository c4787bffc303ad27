#pragma once

// Rasterises the volume's bounding box and writes, per covered pixel, the
// box surface point in volume texture coordinates: with front faces culled
// the exit points (drawn against the scene's depth), with back faces culled
// the entry points. Uncovered pixels keep the clear colour (0, 0, 0).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "render/volume/bounding_box_shader.hpp"
#include "render_state/cull_face_guard.hpp"
#include "volume/volume_info.hpp"

namespace veltrane {

class VolumeBoundingBoxPass final : public PipelinePass {
 public:
  static Result<std::unique_ptr<VolumeBoundingBoxPass>> create(VolumeInfo volume, CullFace culling);
  // Releases the positions texture, then the depth render buffer, then the
  // program, then the volume.
  ~VolumeBoundingBoxPass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "volume bounding box"; }
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::VolumeBoundingBoxPass; }

  CullFace culling;
  Output<Texture> positions;  // GL_RGB16F
  Output<RenderBuffer> depth;
  VolumeBoundingBoxShader shader;
  VolumeInfo volume;  // only its size is read

 private:
  VolumeBoundingBoxPass(CullFace culling, std::shared_ptr<Texture> positions,
                        std::shared_ptr<RenderBuffer> depth, VolumeBoundingBoxShader shader,
                        VolumeInfo volume);
};

}  // namespace veltrane
