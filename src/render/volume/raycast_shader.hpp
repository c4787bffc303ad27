#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

// `method` keeps the value the GLSL source gives it (2, alpha compositing);
// nothing sets it.
struct VolumeRaycastUniforms {
  TextureUniform front;
  TextureUniform back;
  UintUniform method;
  TextureUniform volume;
  TextureUniform positions;
  TextureUniform transfer_function;
  Mat4Uniform model_matrix;
  Mat4Uniform view_project_matrix;
  Vec3Uniform eye_position;
  Vec3Uniform bounding_box_size;
  Vec3Uniform nonzero_min;
  Vec3Uniform nonzero_max;
};

// The "volume raycast" program.
struct VolumeRaycastShader : LoadedProgram<VolumeRaycastUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<VolumeRaycastShader> create();
  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
