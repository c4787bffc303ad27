/*
 * Implements one blur axis. The pass owns its program, and its occlusion input is another pass's
 * image wired in after create. draw selects the axis with is_horizontal, samples the input, and
 * covers the screen with the context's triangle.
 */
#include "render/ssao/blur_pass.hpp"

#include <fmt/format.h>

#include "core/release.hpp"
#include "mesh/screen_triangle.hpp"
#include "render/screen_texture.hpp"

namespace veltrane {

Result<std::unique_ptr<SsaoBlurPass>> SsaoBlurPass::create(bool is_horizontal) {
  auto blurred = make_screen_texture();
  // On a program failure the error is returned with context. The texture made just before is
  // released with it.
  auto shader = VEL_TRY_CTX(BlurShader::create(), "failed to setup blur shader");
  return std::unique_ptr<SsaoBlurPass>(new SsaoBlurPass(is_horizontal, std::move(blurred), std::move(shader)));
}

SsaoBlurPass::SsaoBlurPass(bool is_horizontal, std::shared_ptr<Texture> blurred, BlurShader shader)
    : is_horizontal(is_horizontal), blurred{std::move(blurred)}, shader(std::move(shader)) {}

SsaoBlurPass::~SsaoBlurPass() { release_in_order(occlusion, blurred, shader); }

std::string SsaoBlurPass::to_string() const {
  return fmt::format("SsaoBlurPass {{ is_horizontal: {}, occlusion: {}, blurred: {}, shader: {} }}",
                     is_horizontal, occlusion.to_string(), blurred.to_string(), shader.to_string());
}

void SsaoBlurPass::resize(std::uint32_t width, std::uint32_t height) {
  // The output image is a single 16-bit float channel.
  resize_screen_texture(*blurred.storage, GL_R16F, GL_RED, width, height);
}

void SsaoBlurPass::attach(FrameBuffer& frame_buffer) {
  attach_screen_texture(*blurred.storage, frame_buffer);
}

void SsaoBlurPass::draw(const DrawContext& context) {
  shader.program.use();
  // The uniform is set on every draw, so two passes can share this program source with opposite
  // axes.
  shader.uniforms.is_horizontal.set(is_horizontal);
  shader.uniforms.target_texture.set(occlusion.storage);
  context.screen_triangle.draw();
}

}  // namespace veltrane
