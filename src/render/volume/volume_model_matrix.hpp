#pragma once

#include <glm/mat4x4.hpp>

#include "volume/volume_box.hpp"

namespace veltrane {

// Where the volume's box stands in the world: a fixed translation to its
// centre, no rotation or scale (the volume's scene object is not consulted).
inline glm::mat4 volume_model_matrix() {
  glm::mat4 model(1.0f);
  model[3] = glm::vec4(glm::vec3(VOLUME_CENTRE), 1.0f);
  return model;
}

}  // namespace veltrane
