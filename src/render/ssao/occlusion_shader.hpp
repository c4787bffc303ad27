#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"
#include "shader/raw_uniform.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane {

// `radius` and `bias` start at the values the GLSL source gives them (4 and
// 0.25); the pass never sets them, the demo's timeline does, through its own
// share of the shader.
struct SsaoOcclusionUniforms {
  TextureUniform positions;
  TextureUniform normals;
  RawUniform samples;  // "samples[0]": the whole kernel is uploaded from there
  Mat4Uniform project_matrix;
  FloatUniform bias;
  FloatUniform radius;
};

// The "ssao occlusion" program.
struct SsaoOcclusionShader : LoadedProgram<SsaoOcclusionUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<SsaoOcclusionShader> create();
  // Lists the program first.
  std::string to_string() const;
};

}  // namespace veltrane
