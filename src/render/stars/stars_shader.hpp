#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

struct StarsUniforms {
  FloatUniform time;
  FloatUniform aspect;
};

// The "stars" program: a full-screen fractal star field driven by the time
// and the screen's aspect ratio. Built at start-up; no pass draws it.
struct StarsShader : LoadedProgram<StarsUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<StarsShader> create();
  std::string to_string() const;
};

}  // namespace veltrane
