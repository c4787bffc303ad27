#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

// The "stars" program: a full-screen fractal star field driven by the time
// and the screen's aspect ratio. Built at start-up; no pass draws it.
struct StarsShader {
  ShaderProgram program;
  FloatUniform time;
  FloatUniform aspect;

  static Result<StarsShader> create();
  std::string to_string() const;
};

}  // namespace veltrane
