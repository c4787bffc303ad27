#include "render/ssao/occlusion_shader.hpp"

#include <fmt/format.h>

#include "glsl/screen_uv_vert.hpp"
#include "glsl/ssao_occlusion_frag.hpp"

namespace veltrane {

Result<SsaoOcclusionShader> SsaoOcclusionShader::create() {
  auto program =
      VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::ssao_occlusion_frag),
                  "failed to create ssao occlusion shader program");
  auto positions = VEL_TRY_CTX(program.texture_uniform("positions"),
                               "could not load uniform 'positions' from ssao occlusion shader");
  auto normals = VEL_TRY_CTX(program.texture_uniform("normals"),
                             "could not load uniform 'normals' from ssao occlusion shader");
  const auto samples = program.raw_uniform("samples[0]");
  if (!samples) return fail("failed to load samples uniform");
  auto project_matrix = VEL_TRY_CTX(program.uniform<glm::mat4>("projectMatrix"),
                                    "could not load uniform 'projectMatrix' from ssao occlusion shader");
  auto bias = VEL_TRY_CTX(program.uniform<float>("bias"), "could not load uniform 'bias' from ssao occlusion shader");
  auto radius =
      VEL_TRY_CTX(program.uniform<float>("radius"), "could not load uniform 'radius' from ssao occlusion shader");
  return SsaoOcclusionShader{std::move(positions),      std::move(normals), *samples,
                             std::move(project_matrix), std::move(bias),    std::move(radius),
                             std::move(program)};
}

std::string SsaoOcclusionShader::to_string() const {
  return fmt::format(
      "SsaoOcclusionShader {{ program: {}, positions: {}, normals: {}, samples: {}, project_matrix: {}, "
      "bias: {}, radius: {} }}",
      program.to_string(), positions.to_string(), normals.to_string(), samples.to_string(),
      project_matrix.to_string(), bias.to_string(), radius.to_string());
}

}  // namespace veltrane
