#include "render/deferred/geometry_shader.hpp"

#include <fmt/format.h>

#include "glsl/deferred_pbr_geometry_frag.hpp"
#include "glsl/deferred_pbr_geometry_vert.hpp"
#include "shader/pbr/material.hpp"

namespace veltrane {
namespace {

constexpr std::string_view PROGRAM_NAME = "deferred pbr geometry";

std::string lookup_context(std::string_view name) {
  return fmt::format("could not load uniform '{}' from {} shader", name, PROGRAM_NAME);
}

template <class T>
Result<Uniform<PrimitiveUniformImpl<T>>> find(const ShaderProgram& program, std::string_view name) {
  return with_context(program.uniform<T>(name), lookup_context(name));
}

Result<TextureUniform> find_texture(const ShaderProgram& program, std::string_view name) {
  return with_context(program.texture_uniform(name), lookup_context(name));
}

}  // namespace

Result<DeferredPbrGeometryShader> DeferredPbrGeometryShader::create() {
  // On a failed lookup the program goes with this frame.
  auto program = VEL_TRY_CTX(
      ShaderProgram::from_vertex_fragment(glsl::deferred_pbr_geometry_vert, glsl::deferred_pbr_geometry_frag),
      fmt::format("failed to create {} shader program", PROGRAM_NAME));
  auto view_matrix = VEL_TRY(find<glm::mat4>(program, "viewMatrix"));
  auto project_matrix = VEL_TRY(find<glm::mat4>(program, "projectMatrix"));
  auto model_matrix = VEL_TRY(find<glm::mat4>(program, "modelMatrix"));
  auto albedo = VEL_TRY(find<glm::vec4>(program, "albedo"));
  auto albedo_texture = VEL_TRY(find_texture(program, "albedoTexture"));
  auto ao = VEL_TRY(find<float>(program, "ao"));
  auto roughness = VEL_TRY(find<float>(program, "roughness"));
  auto metalness = VEL_TRY(find<float>(program, "metalness"));
  auto metalness_roughness_texture = VEL_TRY(find_texture(program, "metalnessRoughnessTexture"));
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
