#include "render/ssao/blur_shader.hpp"

#include <fmt/format.h>

#include "glsl/blur_frag.hpp"
#include "glsl/blur_vert.hpp"

namespace veltrane {

Result<BlurShader> BlurShader::create() {
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::blur_vert, glsl::blur_frag),
                             "failed to create blur shader program");
  auto target_texture = VEL_TRY_CTX(program.texture_uniform("targetTexture"),
                                    "could not load uniform 'targetTexture' from blur shader");
  auto is_horizontal = VEL_TRY_CTX(program.uniform<bool>("isHorizontal"),
                                   "could not load uniform 'isHorizontal' from blur shader");
  const auto weights = program.raw_uniform("weights[0]");
  if (!weights) return fail("failed to load weights uniform");
  return BlurShader{std::move(target_texture), std::move(is_horizontal), *weights, std::move(program)};
}

std::string BlurShader::to_string() const {
  return fmt::format("BlurShader {{ program: {}, target_texture: {}, is_horizontal: {}, weights: {} }}",
                     program.to_string(), target_texture.to_string(), is_horizontal.to_string(),
                     weights.to_string());
}

}  // namespace veltrane
