#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

struct PbrMaterial;

struct DeferredPbrGeometryUniforms {
  Mat4Uniform view_matrix;
  Mat4Uniform project_matrix;
  Mat4Uniform model_matrix;
  Vec4Uniform albedo;
  TextureUniform albedo_texture;
  FloatUniform ao;
  FloatUniform roughness;
  FloatUniform metalness;
  TextureUniform metalness_roughness_texture;
};

// The "deferred pbr geometry" program, through which the scene draws itself
// into the G-buffer: the scene sets the camera matrices, each object its model
// matrix and each primitive its material.
struct DeferredPbrGeometryShader : LoadedProgram<DeferredPbrGeometryUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<DeferredPbrGeometryShader> create();

  // Uploads the material; the program must be current. Binds no texture: the
  // samplers are given the textures' own units.
  void set_material(const PbrMaterial& material);

  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
