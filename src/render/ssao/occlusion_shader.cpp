/*
 * Builds the SSAO occlusion program and looks up its uniforms, returning an error instead of a
 * shader when linking fails or any uniform is missing. create joins the full-screen UV vertex
 * stage with the occlusion fragment stage, then resolves each uniform in turn, and the first
 * failure ends creation through VEL_TRY. to_string prints the program followed by every uniform
 * handle.
 */
#include "render/ssao/occlusion_shader.hpp"

#include <fmt/format.h>

#include "glsl/screen_uv_vert.hpp"
#include "glsl/ssao_occlusion_frag.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<SsaoOcclusionShader> SsaoOcclusionShader::create() {
  constexpr std::string_view NAME = "ssao occlusion";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::ssao_occlusion_frag),
                             program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto positions = VEL_TRY(loader.texture("positions"));
  auto normals = VEL_TRY(loader.texture("normals"));
  // The kernel array is looked up through its first element's name, bypassing the loader; the
  // sample vectors are later uploaded starting from that location.
  const auto samples = program.raw_uniform("samples[0]");
  // This failure is a plain message; unlike the loader's lookups, it is not built with NAME.
  if (!samples) return fail("failed to load samples uniform");
  auto project_matrix = VEL_TRY(loader.uniform<glm::mat4>("projectMatrix"));
  auto bias = VEL_TRY(loader.uniform<float>("bias"));
  auto radius = VEL_TRY(loader.uniform<float>("radius"));
  // Designated initialisers must follow the declaration order of SsaoOcclusionUniforms, or the
  // code does not compile.
  return SsaoOcclusionShader(std::move(program), {.positions = std::move(positions),
                                                   .normals = std::move(normals),
                                                   .samples = *samples,
                                                   .project_matrix = std::move(project_matrix),
                                                   .bias = std::move(bias),
                                                   .radius = std::move(radius)});
}

std::string SsaoOcclusionShader::to_string() const {
  return fmt::format(
      "SsaoOcclusionShader {{ program: {}, positions: {}, normals: {}, samples: {}, project_matrix: {}, "
      "bias: {}, radius: {} }}",
      program.to_string(), uniforms.positions.to_string(), uniforms.normals.to_string(),
      uniforms.samples.to_string(), uniforms.project_matrix.to_string(), uniforms.bias.to_string(),
      uniforms.radius.to_string());
}

}  // namespace veltrane
