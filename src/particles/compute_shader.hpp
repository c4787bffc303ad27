#pragma once

#include <cstdint>
#include <string_view>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane::particles {

// Invocations in each work group of the simulation program, all along x
// (WORK_GROUP_SIZE in its source): a step dispatches one row of groups that
// cover the particles.
inline constexpr std::uint64_t WORK_GROUP_SIZE = 64;

struct ParticleComputeUniforms {
  FloatUniform delta_time;            // timeDelta
  TextureUniform scene_positions;     // scenePositions
  TextureUniform scene_normals;       // sceneNormals
  Mat4Uniform view_project_matrix;    // viewProjectMatrix
  TextureUniform color_over_lifetime; // colorOverLifetime
  UintUniform last_count;             // lastCount
  BoolUniform enable_collisions;      // enableCollision
};

// The simulation program "particle compute" and the uniforms the host drives.
struct ParticleComputeShader : LoadedProgram<ParticleComputeUniforms> {
  using LoadedProgram::LoadedProgram;

  // Builds the program from the embedded source, or from `source`.
  static Result<ParticleComputeShader> create(std::string_view source);
  static Result<ParticleComputeShader> create();
};

}  // namespace veltrane::particles
