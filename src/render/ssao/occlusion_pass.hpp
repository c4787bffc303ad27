#pragma once

// Screen-space ambient occlusion from the G-buffer's view-space positions and
// normals: 1 where nothing occludes a point, lower where nearby geometry does.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "core/shared.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "render/ssao/kernel_samples.hpp"
#include "render/ssao/occlusion_shader.hpp"

namespace veltrane {

class SsaoOcclusionPass final : public PipelinePass {
 public:
  static Result<std::unique_ptr<SsaoOcclusionPass>> create();
  // Releases the inputs, then the occlusion image, then this share of the
  // shader.
  ~SsaoOcclusionPass() override;

  // The kernel of a new pass, drawn from the calling thread's generator.
  static KernelSamples generate_kernel_samples();

  std::string to_string() const override;
  std::string_view name() const override { return "ssao occlusion"; }
  // The occlusion image is GL_RGBA16F; red carries the result.
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  // Takes the shader for change while it draws: a holder that still uses
  // it then is a fatal stop.
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::SsaoOcclusionPass; }

  Input<Texture> positions;
  Input<Texture> normals;
  Output<Texture> occlusion;
  KernelSamples kernel_samples;
  // Shared with the demo, which changes radius and bias while it runs.
  Shared<SsaoOcclusionShader> shader;

 private:
  SsaoOcclusionPass(std::shared_ptr<Texture> occlusion, KernelSamples kernel_samples,
                    Shared<SsaoOcclusionShader> shader);
};

}  // namespace veltrane
