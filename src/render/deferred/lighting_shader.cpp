#include "render/deferred/lighting_shader.hpp"

#include <fmt/format.h>

#include "glsl/lighting_shader_frag.hpp"
#include "glsl/screen_uv_vert.hpp"

namespace veltrane {

namespace {

template <class Array>
Result<Array> load_light_array(const ShaderProgram& program, std::string_view name) {
  auto items = VEL_TRY_CTX(decltype(Array::data)::load(program, name),
                           fmt::format("could not load uniform '{}' from deferred pbr lighting shader", name));
  return Array{std::move(items)};
}

}  // namespace

Result<DeferredPbrLightingShader> DeferredPbrLightingShader::create() {
  auto program =
      VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::lighting_shader_frag),
                  "failed to create deferred pbr lighting shader program");
  auto eye_position = VEL_TRY_CTX(program.uniform<glm::vec3>("eyePosition"),
                                  "could not load uniform 'eyePosition' from deferred pbr lighting shader");
  auto point_lights = VEL_TRY(load_light_array<PointLightArrayUniform>(program, "pointLights"));
  auto directional_lights =
      VEL_TRY(load_light_array<DirectionalLightArrayUniform>(program, "directionalLights"));
  auto spot_lights = VEL_TRY(load_light_array<SpotLightArrayUniform>(program, "spotLights"));
  auto position_texture = VEL_TRY_CTX(program.texture_uniform("positionTexture"),
                                      "could not load uniform 'positionTexture' from deferred pbr lighting shader");
  auto normal_texture = VEL_TRY_CTX(program.texture_uniform("normalTexture"),
                                    "could not load uniform 'normalTexture' from deferred pbr lighting shader");
  auto albedo_texture = VEL_TRY_CTX(program.texture_uniform("albedoTexture"),
                                    "could not load uniform 'albedoTexture' from deferred pbr lighting shader");
  auto ao_roughness_metalness_texture =
      VEL_TRY_CTX(program.texture_uniform("aoRoughnessMetalnessTexture"),
                  "could not load uniform 'aoRoughnessMetalnessTexture' from deferred pbr lighting shader");
  auto ssao_texture = VEL_TRY_CTX(program.texture_uniform("ssaoTexture"),
                                  "could not load uniform 'ssaoTexture' from deferred pbr lighting shader");
  return DeferredPbrLightingShader{std::move(eye_position),
                                   std::move(point_lights),
                                   std::move(directional_lights),
                                   std::move(spot_lights),
                                   std::move(position_texture),
                                   std::move(normal_texture),
                                   std::move(albedo_texture),
                                   std::move(ao_roughness_metalness_texture),
                                   std::move(ssao_texture),
                                   std::move(program)};
}

std::string DeferredPbrLightingShader::to_string() const {
  return fmt::format(
      "DeferredPbrLightingShader {{ program: {}, eye_position: {}, point_lights: {}, directional_lights: {}, "
      "spot_lights: {}, position_texture: {}, normal_texture: {}, albedo_texture: {}, "
      "ao_roughness_metalness_texture: {}, ssao_texture: {} }}",
      program.to_string(), eye_position.to_string(), point_lights.to_string(), directional_lights.to_string(),
      spot_lights.to_string(), position_texture.to_string(), normal_texture.to_string(),
      albedo_texture.to_string(), ao_roughness_metalness_texture.to_string(), ssao_texture.to_string());
}

}  // namespace veltrane
