#pragma once

// Shades the G-buffer into the frame buffer it is attached to (the window in
// the demo). Pixels without geometry are discarded and keep what is there.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "render/deferred/lighting_shader.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"

namespace veltrane {

class DeferredPbrLightingPass final : public PipelinePass {
 public:
  static Result<std::unique_ptr<DeferredPbrLightingPass>> create();
  // Releases the inputs, then the colour image, then the shader.
  ~DeferredPbrLightingPass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "deferred pbr lighting"; }
  // The colour image is GL_RGBA16F. On the default frame buffer nothing is
  // attached, so it is never drawn into there.
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  // Uploads every uniform each frame; changes no other state.
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::DeferredPbrLightingPass; }

  Input<Texture> positions;               // world space
  Input<Texture> normals;                 // world space
  Input<Texture> albedo;
  Input<Texture> ao_roughness_metalness;  // ao in red, roughness in green, metalness in blue
  Input<Texture> ssao;                    // blurred occlusion in red
  Output<Texture> color;
  DeferredPbrLightingShader shader;

 private:
  DeferredPbrLightingPass(std::shared_ptr<Texture> color, DeferredPbrLightingShader shader);
};

}  // namespace veltrane
