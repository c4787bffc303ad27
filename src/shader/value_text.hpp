#pragma once

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace veltrane {

// Debug text of the values that uniforms and GPU records hold: vectors as
// "(x, y, z)", matrices as their columns.
std::string value_text(const glm::vec3& value);
std::string value_text(const glm::vec4& value);
std::string value_text(const glm::mat4& value);
std::string value_text(float value);
std::string value_text(std::uint32_t value);
std::string value_text(std::uint8_t value);
std::string value_text(bool value);

}  // namespace veltrane
