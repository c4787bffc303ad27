#include "render/ssao/blur_shader.hpp"

#include <fmt/format.h>

#include "glsl/blur_frag.hpp"
#include "glsl/blur_vert.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

// Compiles and links the blur program from its vertex and fragment sources, then looks up each
// uniform by name. Any failure returns an error instead of a shader.
Result<BlurShader> BlurShader::create() {
  constexpr std::string_view NAME = "blur";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::blur_vert, glsl::blur_frag),
                             program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto target_texture = VEL_TRY(loader.texture("targetTexture"));
  auto is_horizontal = VEL_TRY(loader.uniform<bool>("isHorizontal"));
  // An array uniform is found by its first element's name. It stays raw and is never set.
  const auto weights = program.raw_uniform("weights[0]");
  // No loader wraps this lookup, so its failure gets its own message here.
  if (!weights) return fail("failed to load weights uniform");
  return BlurShader(std::move(program), {.target_texture = std::move(target_texture),
                                          .is_horizontal = std::move(is_horizontal),
                                          .weights = *weights});
}

std::string BlurShader::to_string() const {
  return fmt::format("BlurShader {{ program: {}, target_texture: {}, is_horizontal: {}, weights: {} }}",
                     program.to_string(), uniforms.target_texture.to_string(),
                     uniforms.is_horizontal.to_string(), uniforms.weights.to_string());
}

}  // namespace veltrane
