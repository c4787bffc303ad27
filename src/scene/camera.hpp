#pragma once

// The perspective camera record of a scene object.

#include <string>

#include <glm/mat4x4.hpp>

#include "gltf/camera_values.hpp"

namespace tinygltf {
struct Camera;
}

namespace veltrane {

struct Camera {
  float yfov = 0.0f;  // vertical field of view, radians
  float aspect_ratio = 0.0f;
  float near = 0.0f;
  float far = 0.0f;

  // A perspective camera; aspect ratio and far plane fall back to 16:9 and
  // 2100 where `present` says the document has no such value. An
  // orthographic camera is a fatal stop.
  static Camera from_gltf(const tinygltf::Camera& camera, gltf::CameraValuesPresent present);

  // The OpenGL projection looking down -z, depth -1 at near and +1 at far.
  // Values it cannot project (zero or negative sizes, a field of view of a
  // half turn, coinciding planes) are a fatal stop naming them.
  glm::mat4 perspective() const;

  std::string to_string() const;
};

}  // namespace veltrane
