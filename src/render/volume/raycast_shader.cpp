#include "render/volume/raycast_shader.hpp"

#include <fmt/format.h>

#include "glsl/screen_uv_vert.hpp"
#include "glsl/volume_raycast_frag.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<VolumeRaycastShader> VolumeRaycastShader::create() {
  constexpr std::string_view NAME = "volume raycast";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::volume_raycast_frag),
                             program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto front = VEL_TRY(loader.texture("boundingBoxFront"));
  auto back = VEL_TRY(loader.texture("boundingBoxBack"));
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
  return VolumeRaycastShader{std::move(front),         std::move(back),
                             std::move(method),        std::move(volume),
                             std::move(positions),     std::move(transfer_function),
                             std::move(model_matrix),  std::move(view_project_matrix),
                             std::move(eye_position),  std::move(bounding_box_size),
                             std::move(nonzero_min),   std::move(nonzero_max),
                             std::move(program)};
}

std::string VolumeRaycastShader::to_string() const {
  return fmt::format(
      "VolumeRaycastShader {{ program: {}, front: {}, back: {}, method: {}, volume: {}, "
      "positions: {}, transfer_function: {}, model_matrix: {}, view_project_matrix: {}, "
      "eye_position: {}, bounding_box_size: {}, nonzero_min: {}, nonzero_max: {} }}",
      program.to_string(), front.to_string(), back.to_string(), method.to_string(),
      volume.to_string(), positions.to_string(), transfer_function.to_string(),
      model_matrix.to_string(), view_project_matrix.to_string(), eye_position.to_string(),
      bounding_box_size.to_string(), nonzero_min.to_string(), nonzero_max.to_string());
}

}  // namespace veltrane
