#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/array_uniform.hpp"
#include "shader/light_uniforms.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

using PointLightArrayUniform = ArrayUniform<PointLightUniformImpl, LIGHTS_PER_KIND>;
using DirectionalLightArrayUniform = ArrayUniform<DirectionalLightUniformImpl, LIGHTS_PER_KIND>;
using SpotLightArrayUniform = ArrayUniform<SpotLightUniformImpl, LIGHTS_PER_KIND>;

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
// for LIGHTS_PER_KIND point, directional and spot lights each. The host sets
// every uniform each draw.
struct DeferredPbrLightingShader : LoadedProgram<DeferredPbrLightingUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<DeferredPbrLightingShader> create();
  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
