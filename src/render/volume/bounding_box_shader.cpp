/*
 * Builds the volume bounding box program and resolves its view-projection matrix, its model matrix
 * and its box size. A link failure or a missing uniform returns the error instead of a shader, and
 * to_string prints the program and the three handles.
 */
#include "render/volume/bounding_box_shader.hpp"

#include <fmt/format.h>

#include "glsl/volume_bounding_box_frag.hpp"
#include "glsl/volume_bounding_box_vert.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<VolumeBoundingBoxShader> VolumeBoundingBoxShader::create() {
  constexpr std::string_view NAME = "volume bounding box";
  auto program = VEL_TRY_CTX(
      ShaderProgram::from_vertex_fragment(glsl::volume_bounding_box_vert, glsl::volume_bounding_box_frag),
      program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto view_project_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewProjectMatrix"));
  auto model_matrix = VEL_TRY(loader.uniform<glm::mat4>("modelMatrix"));
  auto bounding_box_size = VEL_TRY(loader.uniform<glm::vec3>("boundingBoxSize"));
  // The designated initialisers must keep the declaration order of VolumeBoundingBoxUniforms,
  // which here matches the order of the lookups.
  return VolumeBoundingBoxShader(std::move(program), {.view_project_matrix = std::move(view_project_matrix),
                                                       .model_matrix = std::move(model_matrix),
                                                       .bounding_box_size = std::move(bounding_box_size)});
}

std::string VolumeBoundingBoxShader::to_string() const {
  return fmt::format(
      "VolumeBoundingBoxShader {{ program: {}, view_project_matrix: {}, model_matrix: {}, "
      "bounding_box_size: {} }}",
      program.to_string(), uniforms.view_project_matrix.to_string(), uniforms.model_matrix.to_string(),
      uniforms.bounding_box_size.to_string());
}

}  // namespace veltrane
