#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/loaded_program.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

struct VolumeBoundingBoxUniforms {
  Mat4Uniform view_project_matrix;
  Mat4Uniform model_matrix;
  Vec3Uniform bounding_box_size;
};

// The "volume bounding box" program: writes box surface points in volume
// texture coordinates.
struct VolumeBoundingBoxShader : LoadedProgram<VolumeBoundingBoxUniforms> {
  using LoadedProgram::LoadedProgram;

  static Result<VolumeBoundingBoxShader> create();
  std::string to_string() const;
};

}  // namespace veltrane
