/*
 * Creates the particle simulation program, from the embedded source or from given text, and looks
 * up each uniform the host drives by name. Each step is wrapped in VEL_TRY, so the first one that
 * fails ends create with its error. The shader is only constructed once all seven uniforms are
 * found.
 */
#include "particles/compute_shader.hpp"

#include "glsl/particle_compute_comp.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane::particles {

namespace {
constexpr std::string_view NAME = "particle compute";
}

Result<ParticleComputeShader> ParticleComputeShader::create() { return create(glsl::particle_compute_comp); }

Result<ParticleComputeShader> ParticleComputeShader::create(std::string_view source) {
  // Program creation errors get a context naming "particle compute", and the uniform loader
  // carries the same NAME for its own lookups.
  auto program = VEL_TRY_CTX(ShaderProgram::from_compute(source), program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto delta_time = VEL_TRY(loader.uniform<float>("timeDelta"));
  auto scene_positions = VEL_TRY(loader.texture("scenePositions"));
  auto scene_normals = VEL_TRY(loader.texture("sceneNormals"));
  auto view_project_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewProjectMatrix"));
  auto color_over_lifetime = VEL_TRY(loader.texture("colorOverLifetime"));
  auto last_count = VEL_TRY(loader.uniform<std::uint32_t>("lastCount"));
  auto enable_collisions = VEL_TRY(loader.uniform<bool>("enableCollision"));
  // The handles are moved into the aggregate with designated initializers, which C++ requires to
  // follow the declaration order of ParticleComputeUniforms.
  return ParticleComputeShader(std::move(program), {.delta_time = std::move(delta_time),
                                                     .scene_positions = std::move(scene_positions),
                                                     .scene_normals = std::move(scene_normals),
                                                     .view_project_matrix = std::move(view_project_matrix),
                                                     .color_over_lifetime = std::move(color_over_lifetime),
                                                     .last_count = std::move(last_count),
                                                     .enable_collisions = std::move(enable_collisions)});
}

}  // namespace veltrane::particles
