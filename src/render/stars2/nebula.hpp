#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "core/value_text.hpp"

namespace veltrane {

// One layer of the nebula sky; mirrors the GLSL struct Nebula member for member.
struct Nebula {
  glm::vec3 color;
  glm::vec3 offset;     // shift of the layer's noise domain
  float scale;          // frequency of the layer's noise domain
  float intensity;      // 0 disables the layer
  float falloff;        // exponent that sharpens the density

  std::string to_string() const {
    return "Nebula { color: " + value_text(color) + ", offset: " + value_text(offset) + ", scale: " +
           value_text(scale) + ", intensity: " + value_text(intensity) + ", falloff: " + value_text(falloff) + " }";
  }
};

static_assert(sizeof(Nebula) == 9 * sizeof(float), "nine floats, no padding");

}  // namespace veltrane
