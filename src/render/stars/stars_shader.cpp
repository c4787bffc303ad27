/*
 * Builds the stars program from its vertex and fragment sources and resolves its two float
 * uniforms, time and aspect; a failed link or a missing uniform comes back as the error instead of
 * a shader, and to_string prints the program and both handles.
 */
#include "render/stars/stars_shader.hpp"

#include <fmt/format.h>

#include "glsl/stars_frag.hpp"
#include "glsl/stars_vert.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<StarsShader> StarsShader::create() {
  constexpr std::string_view NAME = "stars";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::stars_vert, glsl::stars_frag),
                             program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto time = VEL_TRY(loader.uniform<float>("time"));
  auto aspect = VEL_TRY(loader.uniform<float>("aspect"));
  return StarsShader(std::move(program), {.time = std::move(time), .aspect = std::move(aspect)});
}

std::string StarsShader::to_string() const {
  return fmt::format("StarsShader {{ program: {}, time: {}, aspect: {} }}", program.to_string(),
                     uniforms.time.to_string(), uniforms.aspect.to_string());
}

}  // namespace veltrane
