#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace veltrane {

// Debug text of the values that uniforms and GPU records hold: vectors as
// "(x, y, z)", matrices as their columns.
std::string value_text(const glm::vec3& value);
std::string value_text(const glm::vec4& value);
std::string value_text(const glm::quat& value);  // as stored: (x, y, z, w)
std::string value_text(const glm::mat4& value);
std::string value_text(float value);
std::string value_text(std::uint32_t value);
std::string value_text(std::uint8_t value);
std::string value_text(bool value);
std::string value_text(std::string_view value);  // quoted

// The debug text of a record, of whatever a pointer or shared handle leads
// to (a shared value is looked at through a read guard), or of a plain value.
template <class T>
std::string debug_text(const T& value) {
  if constexpr (requires { value.to_string(); })
    return value.to_string();
  else if constexpr (requires { value.read()->to_string(); })
    return value.read()->to_string();
  else if constexpr (requires { value->to_string(); })
    return value ? value->to_string() : std::string("None");
  else
    return value_text(value);
}

// "Some(text)" for a present optional or pointer, "None" for an absent one.
template <class Optional>
std::string optional_text(const Optional& value) {
  return value ? "Some(" + debug_text(*value) + ")" : std::string("None");
}

// "[a, b, ...]" of the elements' debug texts.
template <class List>
std::string list_text(const List& items) {
  std::string text = "[";
  for (const auto& item : items) {
    if (text.size() > 1) text += ", ";
    text += debug_text(item);
  }
  return text + "]";
}

}  // namespace veltrane
