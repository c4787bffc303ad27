#pragma once

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane::particles {

struct ParticleRenderUniforms {
  Mat4Uniform view_project_matrix;   // viewProjectMatrix
  TextureUniform billboard_texture;  // billboardTexture, with billboardTexturePresent
  UintUniform particle_type;         // particleType
  FloatUniform size;                 // size
  FloatUniform aspect;               // aspect
};

// The drawing program "particle render" (vertex, geometry and fragment stage)
// and its uniforms.
struct ParticleRenderShader : LoadedProgram<ParticleRenderUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<ParticleRenderShader> create();
};

}  // namespace veltrane::particles
