#pragma once

#include <string>

#include "core/error.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/program.hpp"

namespace veltrane {

// The "volume bounding box" program: writes box surface points in volume
// texture coordinates.
struct VolumeBoundingBoxShader {
  ShaderProgram program;
  Mat4Uniform view_project_matrix;
  Mat4Uniform model_matrix;
  Vec3Uniform bounding_box_size;

  static Result<VolumeBoundingBoxShader> create();
  std::string to_string() const;
};

}  // namespace veltrane
