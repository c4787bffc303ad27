#pragma once

#include <cstdint>
#include <string_view>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane::particles {

// Invocations in each work group of the simulation program, all along x
// (WORK_GROUP_SIZE in its source): a step dispatches one row of groups that
// cover the particles.
inline constexpr std::uint64_t WORK_GROUP_SIZE = 64;

// The simulation program "particle compute" and the uniforms the host drives.
struct ParticleComputeShader {
  ShaderProgram program;
  FloatUniform delta_time;            // timeDelta
  TextureUniform scene_positions;     // scenePositions
  TextureUniform scene_normals;       // sceneNormals
  Mat4Uniform view_project_matrix;    // viewProjectMatrix
  TextureUniform color_over_lifetime; // colorOverLifetime
  UintUniform last_count;             // lastCount
  BoolUniform enable_collisions;      // enableCollision

  // Builds the program from the embedded source, or from `source`.
  static Result<ParticleComputeShader> create(std::string_view source);
  static Result<ParticleComputeShader> create();

  ParticleComputeShader(ShaderProgram program, FloatUniform delta_time, TextureUniform scene_positions,
                        TextureUniform scene_normals, Mat4Uniform view_project_matrix,
                        TextureUniform color_over_lifetime, UintUniform last_count,
                        BoolUniform enable_collisions);
  ParticleComputeShader(ParticleComputeShader&&) noexcept = default;
  ParticleComputeShader& operator=(ParticleComputeShader&&) noexcept = default;
  // The program goes before the textures the samplers share.
  ~ParticleComputeShader();
};

}  // namespace veltrane::particles
