#include "shader/linked_state.hpp"

namespace veltrane {

std::optional<RawUniform> LinkedState::get(std::string_view name) const {
  const auto found = uniforms.find(name);
  if (found == uniforms.end()) return std::nullopt;
  return found->second;
}

}  // namespace veltrane
