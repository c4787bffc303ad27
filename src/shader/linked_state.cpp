/*
 * Implements LinkedState's lookup and debug text, and RawUniform's text.
 */
#include "shader/linked_state.hpp"

#include <algorithm>
#include <vector>

#include "fmt/format.h"

namespace veltrane {

std::string RawUniform::to_string() const {
  return fmt::format("RawUniform {{ location: {}, data_type: {}, size: {} }}", location, data_type, size);
}

std::optional<RawUniform> LinkedState::get(std::string_view name) const {
  // The transparent NameHash and equal_to<> let find take the string_view without building a
  // std::string key.
  const auto found = uniforms.find(name);
  if (found == uniforms.end()) return std::nullopt;
  return found->second;
}

std::string LinkedState::to_string() const {
  std::vector<const UniformMap::value_type*> entries;
  entries.reserve(uniforms.size());
  for (const auto& entry : uniforms) entries.push_back(&entry);
  // Sorting pointers to the entries avoids copying the map. The order is bytewise by name, so
  // "a[1]" comes before "b".
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string out = "LinkedState { uniforms: {";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += fmt::format("{}\"{}\": {}", i == 0 ? "" : ", ", entries[i]->first, entries[i]->second.to_string());
  return out + "} }";
}

}  // namespace veltrane
