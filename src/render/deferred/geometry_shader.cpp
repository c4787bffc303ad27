/*
 * Compiles the geometry program and resolves its nine uniforms by name, each through one
 * UniformLoader that tags failures with the program's name; the first missing uniform ends create
 * with that error. set_material fills the six material uniforms and leaves the three matrices to
 * their other setters. to_string formats the program and then each uniform.
 */
#include "render/deferred/geometry_shader.hpp"

#include <fmt/format.h>

#include "glsl/deferred_pbr_geometry_frag.hpp"
#include "glsl/deferred_pbr_geometry_vert.hpp"
#include "shader/pbr/material.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<DeferredPbrGeometryShader> DeferredPbrGeometryShader::create() {
  // Names the program in both the creation error and the loader's uniform errors.
  constexpr std::string_view NAME = "deferred pbr geometry";
  // On a failed lookup the program goes with this frame.
  auto program = VEL_TRY_CTX(
      ShaderProgram::from_vertex_fragment(glsl::deferred_pbr_geometry_vert, glsl::deferred_pbr_geometry_frag),
      program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  // VEL_TRY returns on the first missing uniform, so the ones after it are not looked up; each
  // name must match the GLSL identifier exactly, in its camelCase spelling.
  auto view_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewMatrix"));
  auto project_matrix = VEL_TRY(loader.uniform<glm::mat4>("projectMatrix"));
  auto model_matrix = VEL_TRY(loader.uniform<glm::mat4>("modelMatrix"));
  auto albedo = VEL_TRY(loader.uniform<glm::vec4>("albedo"));
  // Samplers go through texture() rather than uniform<T>(), giving TextureUniform rather than a
  // value uniform.
  auto albedo_texture = VEL_TRY(loader.texture("albedoTexture"));
  auto ao = VEL_TRY(loader.uniform<float>("ao"));
  auto roughness = VEL_TRY(loader.uniform<float>("roughness"));
  auto metalness = VEL_TRY(loader.uniform<float>("metalness"));
  auto metalness_roughness_texture = VEL_TRY(loader.texture("metalnessRoughnessTexture"));
  // Designated initializers must follow the field order of DeferredPbrGeometryUniforms; reordering
  // that struct without this list fails to compile here.
  return DeferredPbrGeometryShader(std::move(program),
                                   {.view_matrix = std::move(view_matrix),
                                    .project_matrix = std::move(project_matrix),
                                    .model_matrix = std::move(model_matrix),
                                    .albedo = std::move(albedo),
                                    .albedo_texture = std::move(albedo_texture),
                                    .ao = std::move(ao),
                                    .roughness = std::move(roughness),
                                    .metalness = std::move(metalness),
                                    .metalness_roughness_texture = std::move(metalness_roughness_texture)});
}

// Sets six uniforms in one pass over the material; view, projection and model matrices are
// untouched, so a primitive's material never disturbs the object's transform.
void DeferredPbrGeometryShader::set_material(const PbrMaterial& material) {
  uniforms.albedo.set(material.albedo);
  uniforms.albedo_texture.set(material.albedo_texture);
  uniforms.ao.set(material.ao);
  uniforms.roughness.set(material.roughness);
  uniforms.metalness.set(material.metalness);
  uniforms.metalness_roughness_texture.set(material.metalness_roughness_texture);
}

std::string DeferredPbrGeometryShader::to_string() const {
  return fmt::format(
      "DeferredPbrGeometryShader {{ program: {}, view_matrix: {}, project_matrix: {}, model_matrix: {}, "
      "albedo: {}, albedo_texture: {}, ao: {}, roughness: {}, metalness: {}, metalness_roughness_texture: {} }}",
      program.to_string(), uniforms.view_matrix.to_string(), uniforms.project_matrix.to_string(),
      uniforms.model_matrix.to_string(), uniforms.albedo.to_string(), uniforms.albedo_texture.to_string(),
      uniforms.ao.to_string(), uniforms.roughness.to_string(), uniforms.metalness.to_string(),
      uniforms.metalness_roughness_texture.to_string());
}

}  // namespace veltrane
