#include "particles/render_shader.hpp"

#include "buffer/release.hpp"
#include "glsl/particle_render_frag.hpp"
#include "glsl/particle_render_geom.hpp"
#include "glsl/particle_render_vert.hpp"
#include "particles/uniform_lookup.hpp"

namespace veltrane::particles {

namespace {
constexpr std::string_view NAME = "particle render";
}

Result<ParticleRenderShader> ParticleRenderShader::create() {
  const ShaderProgram::Stages stages{ShaderStage{ShaderKind::Vertex, glsl::particle_render_vert},
                                     ShaderStage{ShaderKind::Geometry, glsl::particle_render_geom},
                                     ShaderStage{ShaderKind::Fragment, glsl::particle_render_frag}};
  auto program = VEL_TRY_CTX(ShaderProgram::from_sources(stages), program_failure(NAME));
  auto view_project_matrix = VEL_TRY(lookup_uniform<glm::mat4>(program, "viewProjectMatrix", NAME));
  auto billboard_texture = VEL_TRY(lookup_uniform<TextureUniformImpl>(program, "billboardTexture", NAME));
  auto size = VEL_TRY(lookup_uniform<float>(program, "size", NAME));
  auto aspect = VEL_TRY(lookup_uniform<float>(program, "aspect", NAME));
  auto particle_type = VEL_TRY(lookup_uniform<std::uint32_t>(program, "particleType", NAME));
  return ParticleRenderShader(std::move(program), std::move(view_project_matrix), std::move(billboard_texture),
                              std::move(particle_type), std::move(size), std::move(aspect));
}

ParticleRenderShader::ParticleRenderShader(ShaderProgram program, Mat4Uniform view_project_matrix,
                                           TextureUniform billboard_texture, UintUniform particle_type,
                                           FloatUniform size, FloatUniform aspect)
    : program(std::move(program)),
      view_project_matrix(std::move(view_project_matrix)),
      billboard_texture(std::move(billboard_texture)),
      particle_type(std::move(particle_type)),
      size(std::move(size)),
      aspect(std::move(aspect)) {}

ParticleRenderShader::~ParticleRenderShader() { release_now(program); }

}  // namespace veltrane::particles
