#pragma once

#include <fmt/format.h>

#include <string_view>

#include "core/error.hpp"
#include "shader/program.hpp"
#include "shader/texture_uniform.hpp"

namespace veltrane::particles {

// Looks one uniform of a wrapper's program up, naming the uniform and the
// program when it is missing. Value is the uniform's value type, or
// TextureUniformImpl for a sampler.
template <class Value>
auto lookup_uniform(const ShaderProgram& program, std::string_view name, std::string_view program_name) {
  auto found = [&] {
    if constexpr (std::is_same_v<Value, TextureUniformImpl>)
      return program.texture_uniform(name);
    else
      return program.uniform<Value>(name);
  }();
  if (!found)
    found.error().context(fmt::format("could not load uniform '{}' from {} shader", name, program_name));
  return found;
}

inline std::string program_failure(std::string_view program_name) {
  return fmt::format("failed to create {} shader program", program_name);
}

}  // namespace veltrane::particles
