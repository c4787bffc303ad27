/*
 * Builds the stars2 program and resolves its two matrices, its time and the array of nebula
 * uniform groups; a link failure or any missing uniform returns the error instead of a shader.
 * to_string prints the program and each handle.
 */
#include "render/stars2/stars2_shader.hpp"

#include <fmt/format.h>

#include "glsl/stars2_frag.hpp"
#include "glsl/stars2_vert.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<Stars2Shader> Stars2Shader::create() {
  constexpr std::string_view NAME = "stars2";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::stars2_vert, glsl::stars2_frag),
                             program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto model_matrix = VEL_TRY(loader.uniform<glm::mat4>("modelMatrix"));
  auto view_project_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewProjectMatrix"));
  using NebulaArray = ArrayUniformImpl<NebulaUniformImpl, NEBULA_COUNT>;
  auto nebulas = VEL_TRY(loader.load<NebulaArray>("nebulas"));
  auto time = VEL_TRY(loader.uniform<float>("time"));
  // Designated initialisers follow the declaration order of Stars2Uniforms, where time comes
  // before nebulas, even though the lookups above ran in the other order.
  return Stars2Shader(std::move(program), {.model_matrix = std::move(model_matrix),
                                            .view_project_matrix = std::move(view_project_matrix),
                                            .time = std::move(time),
                                            .nebulas = std::move(nebulas)});
}

std::string Stars2Shader::to_string() const {
  return fmt::format(
      "Stars2Shader {{ program: {}, model_matrix: {}, view_project_matrix: {}, time: {}, "
      "nebulas: {} }}",
      program.to_string(), uniforms.model_matrix.to_string(), uniforms.view_project_matrix.to_string(),
      uniforms.time.to_string(), uniforms.nebulas.to_string());
}

}  // namespace veltrane
