#include "render/deferred/geometry_shader.hpp"

#include <fmt/format.h>

#include "glsl/deferred_pbr_geometry_frag.hpp"
#include "glsl/deferred_pbr_geometry_vert.hpp"
#include "shader/pbr/material.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<DeferredPbrGeometryShader> DeferredPbrGeometryShader::create() {
  constexpr std::string_view NAME = "deferred pbr geometry";
  // On a failed lookup the program goes with this frame.
  auto program = VEL_TRY_CTX(
      ShaderProgram::from_vertex_fragment(glsl::deferred_pbr_geometry_vert, glsl::deferred_pbr_geometry_frag),
      program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto view_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewMatrix"));
  auto project_matrix = VEL_TRY(loader.uniform<glm::mat4>("projectMatrix"));
  auto model_matrix = VEL_TRY(loader.uniform<glm::mat4>("modelMatrix"));
  auto albedo = VEL_TRY(loader.uniform<glm::vec4>("albedo"));
  auto albedo_texture = VEL_TRY(loader.texture("albedoTexture"));
  auto ao = VEL_TRY(loader.uniform<float>("ao"));
  auto roughness = VEL_TRY(loader.uniform<float>("roughness"));
  auto metalness = VEL_TRY(loader.uniform<float>("metalness"));
  auto metalness_roughness_texture = VEL_TRY(loader.texture("metalnessRoughnessTexture"));
  return DeferredPbrGeometryShader{std::move(view_matrix),    std::move(project_matrix),
                                   std::move(model_matrix),   std::move(albedo),
                                   std::move(albedo_texture), std::move(ao),
                                   std::move(roughness),      std::move(metalness),
                                   std::move(metalness_roughness_texture), std::move(program)};
}

void DeferredPbrGeometryShader::set_material(const PbrMaterial& material) {
  albedo.set(material.albedo);
  albedo_texture.set(material.albedo_texture);
  ao.set(material.ao);
  roughness.set(material.roughness);
  metalness.set(material.metalness);
  metalness_roughness_texture.set(material.metalness_roughness_texture);
}

std::string DeferredPbrGeometryShader::to_string() const {
  return fmt::format(
      "DeferredPbrGeometryShader {{ program: {}, view_matrix: {}, project_matrix: {}, model_matrix: {}, "
      "albedo: {}, albedo_texture: {}, ao: {}, roughness: {}, metalness: {}, metalness_roughness_texture: {} }}",
      program.to_string(), view_matrix.to_string(), project_matrix.to_string(), model_matrix.to_string(),
      albedo.to_string(), albedo_texture.to_string(), ao.to_string(), roughness.to_string(),
      metalness.to_string(), metalness_roughness_texture.to_string());
}

}  // namespace veltrane
