/*
 * Computes the ambient-occlusion image from the G-buffer's positions and normals. create draws the
 * kernel once and wraps the program in a Shared that draw takes for writing. resize gives the
 * output four 16-bit float channels. draw sets both inputs, the projection and every kernel
 * sample, then covers the screen with the triangle.
 */
#include "render/ssao/occlusion_pass.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/release.hpp"
#include "core/value_text.hpp"
#include "mesh/screen_triangle.hpp"
#include "render/screen_texture.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<SsaoOcclusionPass>> SsaoOcclusionPass::create() {
  auto occlusion = make_screen_texture();
  // If the program fails, the error returns with context before any pass exists.
  auto shader = VEL_TRY_CTX(SsaoOcclusionShader::create(), "failed to setup ssao occlusion shader");
  auto shared_shader = Shared<SsaoOcclusionShader>::make(std::move(shader));
  return std::unique_ptr<SsaoOcclusionPass>(
      new SsaoOcclusionPass(std::move(occlusion), generate_kernel_samples(), std::move(shared_shader)));
}

SsaoOcclusionPass::SsaoOcclusionPass(std::shared_ptr<Texture> occlusion, KernelSamples kernel_samples,
                                     Shared<SsaoOcclusionShader> shader)
    : occlusion{std::move(occlusion)}, kernel_samples(kernel_samples), shader(std::move(shader)) {}

// The inputs go first, then the output image, then the shared program.
SsaoOcclusionPass::~SsaoOcclusionPass() { release_in_order(positions, normals, occlusion, shader); }

// Uses the thread's generator. Samples are drawn only here, so a pass keeps the same kernel for
// its whole life.
KernelSamples SsaoOcclusionPass::generate_kernel_samples() {
  return veltrane::generate_kernel_samples(thread_generator());
}

std::string SsaoOcclusionPass::to_string() const {
  std::vector<std::string> samples;
  samples.reserve(kernel_samples.size());
  // One text per sample, joined with commas inside brackets below.
  for (const auto& sample : kernel_samples) samples.push_back(value_text(sample));
  return fmt::format(
      "SsaoOcclusionPass {{ positions: {}, normals: {}, occlusion: {}, kernel_samples: [{}], shader: {} }}",
      positions.to_string(), normals.to_string(), occlusion.to_string(), fmt::join(samples, ", "),
      shader.read()->to_string());
}

void SsaoOcclusionPass::resize(std::uint32_t width, std::uint32_t height) {
  resize_screen_texture(*occlusion.storage, GL_RGBA16F, GL_RGBA, width, height);
}

void SsaoOcclusionPass::attach(FrameBuffer& frame_buffer) {
  attach_screen_texture(*occlusion.storage, frame_buffer);
}

void SsaoOcclusionPass::draw(const DrawContext& context) {
  const glm::mat4 projection = context.scene.project_matrix;
  const auto program = shader.write();
  program->program.use();
  program->uniforms.positions.set(positions.storage);
  program->uniforms.normals.set(normals.storage);
  program->uniforms.project_matrix.set(projection);
  // One call uploads all 128 vectors starting at the first sample's x. This relies on the packed
  // layout asserted with the sample type, and the shader reads only the first 32.
  glUniform3fv(program->uniforms.samples.location, static_cast<GLsizei>(kernel_samples.size()),
               &kernel_samples[0].x);
  context.screen_triangle.draw();
}

}  // namespace veltrane
