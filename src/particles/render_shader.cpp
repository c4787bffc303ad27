/*
 * Builds the particle drawing program from three embedded GLSL stages and looks up its five
 * uniforms by name. Each step goes through VEL_TRY, so a failed compile or link, or a missing
 * uniform, ends create with an error and no half-built shader. The name "particle render" labels
 * those errors.
 */
#include "particles/render_shader.hpp"

#include "glsl/particle_render_frag.hpp"
#include "glsl/particle_render_geom.hpp"
#include "glsl/particle_render_vert.hpp"
#include "shader/uniform_loader.hpp"

namespace veltrane::particles {

namespace {
constexpr std::string_view NAME = "particle render";
}

Result<ParticleRenderShader> ParticleRenderShader::create() {
  const ShaderProgram::Stages stages{ShaderStage{ShaderKind::Vertex, glsl::particle_render_vert},
                                     ShaderStage{ShaderKind::Geometry, glsl::particle_render_geom},
                                     ShaderStage{ShaderKind::Fragment, glsl::particle_render_frag}};
  // A build failure gets the program-creation context for NAME, and the uniform lookups below
  // report through the loader under the same name.
  auto program = VEL_TRY_CTX(ShaderProgram::from_sources(stages), program_creation_context(NAME));
  const UniformLoader loader(program, NAME);
  auto view_project_matrix = VEL_TRY(loader.uniform<glm::mat4>("viewProjectMatrix"));
  auto billboard_texture = VEL_TRY(loader.texture("billboardTexture"));
  auto size = VEL_TRY(loader.uniform<float>("size"));
  auto aspect = VEL_TRY(loader.uniform<float>("aspect"));
  auto particle_type = VEL_TRY(loader.uniform<std::uint32_t>("particleType"));
  // The designated initialisers follow the member order of ParticleRenderUniforms, which is why
  // particle_type comes before size and aspect although it is looked up after them.
  return ParticleRenderShader(std::move(program), {.view_project_matrix = std::move(view_project_matrix),
                                                    .billboard_texture = std::move(billboard_texture),
                                                    .particle_type = std::move(particle_type),
                                                    .size = std::move(size),
                                                    .aspect = std::move(aspect)});
}

}  // namespace veltrane::particles
