#pragma once

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane::particles {

// The drawing program "particle render" (vertex, geometry and fragment stage)
// and its uniforms.
struct ParticleRenderShader {
  ShaderProgram program;
  Mat4Uniform view_project_matrix;   // viewProjectMatrix
  TextureUniform billboard_texture;  // billboardTexture, with billboardTexturePresent
  UintUniform particle_type;         // particleType
  FloatUniform size;                 // size
  FloatUniform aspect;               // aspect

  static Result<ParticleRenderShader> create();

  ParticleRenderShader(ShaderProgram program, Mat4Uniform view_project_matrix,
                       TextureUniform billboard_texture, UintUniform particle_type, FloatUniform size,
                       FloatUniform aspect);
  ParticleRenderShader(ParticleRenderShader&&) noexcept = default;
  ParticleRenderShader& operator=(ParticleRenderShader&&) noexcept = default;
  // The program goes before the sprite the sampler shares.
  ~ParticleRenderShader();
};

}  // namespace veltrane::particles
