#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

// The "blur" program: one axis of a nine-tap Gaussian blur. The weights stay
// as the GLSL source gives them; `weights` is kept only to show that the
// program has them.
struct BlurShader {
  TextureUniform target_texture;
  BoolUniform is_horizontal;
  RawUniform weights;
  // Last, so that it is deleted before the samplers release their textures.
  ShaderProgram program;

  static Result<BlurShader> create();
  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
