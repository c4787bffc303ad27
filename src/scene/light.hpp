#pragma once

#include <glm/vec3.hpp>

namespace veltrane {

// KHR_lights_punctual lights. A scene object holds its light in local space;
// a scene keeps world-space copies that the lighting pass uploads. A zero
// intensity (linear RGB, colour times intensity) marks a record without light.

struct DirectionalLight {
  glm::vec3 direction;  // where the light shines
  glm::vec3 intensity;
};

struct PointLight {
  glm::vec3 position;
  glm::vec3 intensity;
};

struct SpotLight {
  glm::vec3 position;
  glm::vec3 direction;
  glm::vec3 intensity;
  float outer_angle;  // cone angles from the axis, radians, outer >= inner
  float inner_angle;
};

}  // namespace veltrane
