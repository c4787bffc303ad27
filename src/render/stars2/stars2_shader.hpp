#pragma once

#include <string>

#include "core/error.hpp"
#include "render/stars2/nebula_generator.hpp"
#include "shader/array_uniform.hpp"
#include "shader/nebula_uniform.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

// The "stars2" program: the nebula layers on the inside of a large box. Its
// vertex stage's boundingBoxSize keeps the source's value (1000 each way).
struct Stars2Shader {
  ShaderProgram program;
  Mat4Uniform model_matrix;
  Mat4Uniform view_project_matrix;
  FloatUniform time;
  ArrayUniform<NebulaUniformImpl, NEBULA_COUNT> nebulas;

  static Result<Stars2Shader> create();
  std::string to_string() const;
};

}  // namespace veltrane
