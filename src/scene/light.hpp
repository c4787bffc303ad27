#pragma once

#include <cstddef>
#include <string>

#include <glm/vec3.hpp>

#include "core/value_text.hpp"

namespace veltrane {

// Lights of each kind that a scene places in the world and the lighting
// program shades (POINT_LIGHT_COUNT, DIR_LIGHT_COUNT and SPOT_LIGHT_COUNT in
// its source); a scene's further lights of a kind give no light.
inline constexpr std::size_t LIGHTS_PER_KIND = 6;

// KHR_lights_punctual lights. A scene object holds its light in local space;
// a scene keeps world-space copies that the lighting pass uploads. A zero
// intensity (linear RGB, colour times intensity) marks a record without light.

struct DirectionalLight {
  glm::vec3 direction;  // where the light shines
  glm::vec3 intensity;

  std::string to_string() const {
    return "DirectionalLight { direction: " + value_text(direction) + ", intensity: " + value_text(intensity) +
           " }";
  }
};

struct PointLight {
  glm::vec3 position;
  glm::vec3 intensity;

  std::string to_string() const {
    return "PointLight { position: " + value_text(position) + ", intensity: " + value_text(intensity) + " }";
  }
};

struct SpotLight {
  glm::vec3 position;
  glm::vec3 direction;
  glm::vec3 intensity;
  float outer_angle;  // cone angles from the axis, radians, outer >= inner
  float inner_angle;

  std::string to_string() const {
    return "SpotLight { position: " + value_text(position) + ", direction: " + value_text(direction) +
           ", intensity: " + value_text(intensity) + ", outer_angle: " + value_text(outer_angle) +
           ", inner_angle: " + value_text(inner_angle) + " }";
  }
};

}  // namespace veltrane
