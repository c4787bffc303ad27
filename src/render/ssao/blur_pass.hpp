#pragma once

// One axis of the separable blur of the ambient-occlusion image. The demo
// runs a horizontal pass on the occlusion image and a vertical one on the
// horizontal pass's result.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "render/ssao/blur_shader.hpp"

namespace veltrane {

class SsaoBlurPass final : public PipelinePass {
 public:
  static Result<std::unique_ptr<SsaoBlurPass>> create(bool is_horizontal);
  // Releases the input, then the blurred image, then the shader.
  ~SsaoBlurPass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "ssao blur"; }
  // The blurred image is single-channel: GL_R16F.
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::SsaoBlurPass; }

  bool is_horizontal;
  Input<Texture> occlusion;
  Output<Texture> blurred;
  BlurShader shader;

 private:
  SsaoBlurPass(bool is_horizontal, std::shared_ptr<Texture> blurred, BlurShader shader);
};

}  // namespace veltrane
