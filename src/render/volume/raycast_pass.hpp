#pragma once

// Renders the density volume into the window: per pixel a ray from the box's
// entry point to its exit point (or to the scene surface in front of it)
// samples the density texture, maps it through the transfer function and is
// blended over the window with premultiplied alpha.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "render/volume/raycast_shader.hpp"
#include "volume/volume_info.hpp"

namespace veltrane {

class VolumeRaycastPass final : public PipelinePass {
 public:
  static Result<std::unique_ptr<VolumeRaycastPass>> create(VolumeInfo volume);
  // Releases the inputs, the colour texture, the depth render buffer, the
  // volume, then the shader.
  ~VolumeRaycastPass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "volume raycast"; }
  // `color` and `depth` are sized but never rendered into: the pass draws into
  // the frame buffer of its step (the window).
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::VolumeRaycastPass; }

  Input<Texture> transfer_function;
  Input<Texture> front;      // entry points
  Input<Texture> back;       // exit points
  Input<Texture> positions;  // the scene's world positions
  Output<Texture> color;
  Output<RenderBuffer> depth;
  VolumeInfo volume;  // the march skips the steps outside its non-zero box
  VolumeRaycastShader shader;

 private:
  VolumeRaycastPass(std::shared_ptr<Texture> color, std::shared_ptr<RenderBuffer> depth,
                    VolumeInfo volume, VolumeRaycastShader shader);
};

}  // namespace veltrane
