#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

// The weights stay as the GLSL source gives them; `weights` is kept only to
// show that the program has them.
struct BlurUniforms {
  TextureUniform target_texture;
  BoolUniform is_horizontal;
  RawUniform weights;
};

// The "blur" program: one axis of a nine-tap Gaussian blur.
struct BlurShader : LoadedProgram<BlurUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<BlurShader> create();
  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
