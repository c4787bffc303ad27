#pragma once

#include <string>

#include "core/error.hpp"
#include "render/stars2/nebula_generator.hpp"
#include "shader/array_uniform.hpp"
#include "shader/loaded_program.hpp"
#include "shader/nebula_uniform.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

struct Stars2Uniforms {
  Mat4Uniform model_matrix;
  Mat4Uniform view_project_matrix;
  FloatUniform time;
  ArrayUniform<NebulaUniformImpl, NEBULA_COUNT> nebulas;
};

// The "stars2" program: the nebula layers on the inside of a large box. Its
// vertex stage's boundingBoxSize keeps the source's value (1000 each way).
struct Stars2Shader : LoadedProgram<Stars2Uniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<Stars2Shader> create();
  std::string to_string() const;
};

}  // namespace veltrane
