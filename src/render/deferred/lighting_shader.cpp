/*
 * Compiles the lighting program from the screen-UV vertex stage and the lighting fragment stage,
 * then resolves eleven uniforms by name through a UniformLoader: the eye position, three light
 * arrays and five samplers. The first lookup that fails ends create with the loader's error.
 * to_string lists the program and then each uniform.
 */
#include "render/deferred/lighting_shader.hpp"

#include <fmt/format.h>

#include "glsl/lighting_shader_frag.hpp"
#include "glsl/screen_uv_vert.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane {

Result<DeferredPbrLightingShader> DeferredPbrLightingShader::create() {
  constexpr std::string_view NAME = "deferred pbr lighting";
  auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(glsl::screen_uv_vert, glsl::lighting_shader_frag),
                             program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto eye_position = VEL_TRY(loader.uniform<glm::vec3>("eyePosition"));
  // Light arrays use load with the type of each array uniform's data member, so the loader builds
  // whatever per-element uniforms that type declares.
  auto point_lights = VEL_TRY(loader.load<decltype(PointLightArrayUniform::data)>("pointLights"));
  auto directional_lights =
      VEL_TRY(loader.load<decltype(DirectionalLightArrayUniform::data)>("directionalLights"));
  auto spot_lights = VEL_TRY(loader.load<decltype(SpotLightArrayUniform::data)>("spotLights"));
  // The five samplers match the pass's five inputs: positions, normals, albedo, packed
  // ao/roughness/metalness and occlusion.
  auto position_texture = VEL_TRY(loader.texture("positionTexture"));
  auto normal_texture = VEL_TRY(loader.texture("normalTexture"));
  auto albedo_texture = VEL_TRY(loader.texture("albedoTexture"));
  auto ao_roughness_metalness_texture = VEL_TRY(loader.texture("aoRoughnessMetalnessTexture"));
  auto ssao_texture = VEL_TRY(loader.texture("ssaoTexture"));
  // The initializer order must follow the field order of the uniforms struct, or this fails to
  // compile.
  return DeferredPbrLightingShader(std::move(program),
                                   {.eye_position = std::move(eye_position),
                                    .point_lights = std::move(point_lights),
                                    .directional_lights = std::move(directional_lights),
                                    .spot_lights = std::move(spot_lights),
                                    .position_texture = std::move(position_texture),
                                    .normal_texture = std::move(normal_texture),
                                    .albedo_texture = std::move(albedo_texture),
                                    .ao_roughness_metalness_texture = std::move(ao_roughness_metalness_texture),
                                    .ssao_texture = std::move(ssao_texture)});
}

std::string DeferredPbrLightingShader::to_string() const {
  return fmt::format(
      "DeferredPbrLightingShader {{ program: {}, eye_position: {}, point_lights: {}, directional_lights: {}, "
      "spot_lights: {}, position_texture: {}, normal_texture: {}, albedo_texture: {}, "
      "ao_roughness_metalness_texture: {}, ssao_texture: {} }}",
      program.to_string(), uniforms.eye_position.to_string(), uniforms.point_lights.to_string(),
      uniforms.directional_lights.to_string(), uniforms.spot_lights.to_string(),
      uniforms.position_texture.to_string(), uniforms.normal_texture.to_string(),
      uniforms.albedo_texture.to_string(), uniforms.ao_roughness_metalness_texture.to_string(),
      uniforms.ssao_texture.to_string());
}

}  // namespace veltrane
