#pragma once

#include <glm/mat4x4.hpp>

namespace veltrane {

// Where the volume's box stands in the world: a fixed translation, no
// rotation or scale (the volume's scene object is not consulted).
inline glm::mat4 volume_model_matrix() {
  glm::mat4 model(1.0f);
  model[3] = glm::vec4(-258.391f, 4.56341f, -5.81955f, 1.0f);
  return model;
}

}  // namespace veltrane
