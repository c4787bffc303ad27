/*
 * Builds the volume raycast program from the screen-UV vertex shader and the raycast fragment
 * shader, looks up its twelve uniforms by their GLSL names, and wraps program and uniforms in a
 * VolumeRaycastShader. to_string renders the program and every uniform as one line of text.
 */
#include "render/volume/raycast_shader.hpp"

#include <fmt/format.h>

#include "glsl/screen_uv_vert.hpp"
#include "glsl/volume_raycast_frag.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<VolumeRaycastShader> VolumeRaycastShader::create() {
  // NAME is passed both to the creation context and to the loader, so messages from either step
  // can name this program.
  constexpr std::string_view NAME = "volume raycast";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::volume_raycast_frag),
                             program_creation_context(NAME));
  // The loader resolves names in this program only. The GLSL names differ from the C++ fields
  // (boundingBoxFront becomes front), so renaming a uniform in the fragment source means renaming
  // the string here too.
  const UniformLoader loader(program, NAME);
  auto front = VEL_TRY(loader.texture("boundingBoxFront"));
  auto back = VEL_TRY(loader.texture("boundingBoxBack"));
  // method is looked up like the others even though create never assigns it a value.
  auto method = VEL_TRY(loader.uniform<std::uint32_t>("method"));
  auto volume = VEL_TRY(loader.texture("volume"));
  auto positions = VEL_TRY(loader.texture("positions"));
  auto transfer_function = VEL_TRY(loader.texture("transferFunction"));
  auto model_matrix = VEL_TRY(loader.uniform<glm::mat4>("modelMatrix"));
  auto view_project_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewProjectMatrix"));
  auto eye_position = VEL_TRY(loader.uniform<glm::vec3>("eyePosition"));
  auto bounding_box_size = VEL_TRY(loader.uniform<glm::vec3>("boundingBoxSize"));
  auto nonzero_min = VEL_TRY(loader.uniform<glm::vec3>("nonzeroMin"));
  auto nonzero_max = VEL_TRY(loader.uniform<glm::vec3>("nonzeroMax"));
  // Designated initialisers must follow the declaration order of VolumeRaycastUniforms, so a new
  // uniform needs the same position in the struct and here.
  return VolumeRaycastShader(std::move(program), {.front = std::move(front),
                                                   .back = std::move(back),
                                                   .method = std::move(method),
                                                   .volume = std::move(volume),
                                                   .positions = std::move(positions),
                                                   .transfer_function = std::move(transfer_function),
                                                   .model_matrix = std::move(model_matrix),
                                                   .view_project_matrix = std::move(view_project_matrix),
                                                   .eye_position = std::move(eye_position),
                                                   .bounding_box_size = std::move(bounding_box_size),
                                                   .nonzero_min = std::move(nonzero_min),
                                                   .nonzero_max = std::move(nonzero_max)});
}

std::string VolumeRaycastShader::to_string() const {
  // The fields appear in the order they are declared in VolumeRaycastUniforms, after the program;
  // a new uniform needs a placeholder and an argument added in the same place.
  return fmt::format(
      "VolumeRaycastShader {{ program: {}, front: {}, back: {}, method: {}, volume: {}, "
      "positions: {}, transfer_function: {}, model_matrix: {}, view_project_matrix: {}, "
      "eye_position: {}, bounding_box_size: {}, nonzero_min: {}, nonzero_max: {} }}",
      program.to_string(), uniforms.front.to_string(), uniforms.back.to_string(), uniforms.method.to_string(),
      uniforms.volume.to_string(), uniforms.positions.to_string(), uniforms.transfer_function.to_string(),
      uniforms.model_matrix.to_string(), uniforms.view_project_matrix.to_string(),
      uniforms.eye_position.to_string(), uniforms.bounding_box_size.to_string(),
      uniforms.nonzero_min.to_string(), uniforms.nonzero_max.to_string());
}

}  // namespace veltrane
