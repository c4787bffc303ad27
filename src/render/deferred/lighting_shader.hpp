#pragma once

#include <cstddef>
#include <string>

#include "core/error.hpp"
#include "shader/array_uniform.hpp"
#include "shader/light_uniforms.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

// Lights of each kind the program shades (POINT_LIGHT_COUNT, DIR_LIGHT_COUNT
// and SPOT_LIGHT_COUNT in the GLSL source).
inline constexpr std::size_t LIGHTING_LIGHTS_PER_KIND = 6;

using PointLightArrayUniform = ArrayUniform<PointLightUniformImpl, LIGHTING_LIGHTS_PER_KIND>;
using DirectionalLightArrayUniform = ArrayUniform<DirectionalLightUniformImpl, LIGHTING_LIGHTS_PER_KIND>;
using SpotLightArrayUniform = ArrayUniform<SpotLightUniformImpl, LIGHTING_LIGHTS_PER_KIND>;

struct DeferredPbrLightingUniforms {
  Vec3Uniform eye_position;
  PointLightArrayUniform point_lights;
  DirectionalLightArrayUniform directional_lights;
  SpotLightArrayUniform spot_lights;
  TextureUniform position_texture;
  TextureUniform normal_texture;
  TextureUniform albedo_texture;
  TextureUniform ao_roughness_metalness_texture;
  TextureUniform ssao_texture;
};

// The "deferred pbr lighting" program: Cook-Torrance shading of the G-buffer
// for six point, six directional and six spot lights. The host sets every
// uniform each draw.
struct DeferredPbrLightingShader : LoadedProgram<DeferredPbrLightingUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<DeferredPbrLightingShader> create();
  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
