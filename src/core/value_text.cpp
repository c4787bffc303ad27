/*
 * Turns values into debug text with fmt: vectors and quaternions as parenthesized components,
 * matrices as a bracketed list of their column texts, strings in double quotes.
 */
#include "core/value_text.hpp"

#include "fmt/format.h"

namespace veltrane {

std::string value_text(const glm::vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
std::string value_text(const glm::vec4& v) { return fmt::format("({}, {}, {}, {})", v.x, v.y, v.z, v.w); }
std::string value_text(const glm::quat& q) { return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w); }
// m[i] is glm's column i, so the text lists the four columns in order, each as four components.
std::string value_text(const glm::mat4& m) {
  return fmt::format("[{}, {}, {}, {}]", value_text(m[0]), value_text(m[1]), value_text(m[2]),
                     value_text(m[3]));
}
std::string value_text(float value) { return fmt::format("{}", value); }
std::string value_text(std::uint32_t value) { return fmt::format("{}", value); }
// Widened to unsigned so the byte prints as a number, 65 as "65".
std::string value_text(std::uint8_t value) { return fmt::format("{}", static_cast<unsigned>(value)); }
std::string value_text(bool value) { return value ? "true" : "false"; }
std::string value_text(std::string_view value) { return fmt::format("\"{}\"", value); }

}  // namespace veltrane
