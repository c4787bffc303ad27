#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shader/raw_uniform.hpp"

namespace veltrane {

// What a successful link learnt about a program: every active uniform by the
// name OpenGL reports ("viewProjectMatrix", "samples[0]",
// "pointLights[3].intensity"). Uniform-block members appear with location -1.
struct LinkedState {
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using UniformMap = std::unordered_map<std::string, RawUniform, NameHash, std::equal_to<>>;

  UniformMap uniforms;

  // The uniform of exactly that name (bytewise), if it is active.
  std::optional<RawUniform> get(std::string_view name) const;

  // Names in sorted order, so the text does not depend on the hashing.
  std::string to_string() const;
};

}  // namespace veltrane
