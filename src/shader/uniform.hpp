#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.hpp"
#include "shader/raw_uniform.hpp"

namespace veltrane {

// What a shader wrapper keeps for each uniform it drives: a primitive value,
// a sampler, a structure group or an array of groups. Setting it caches the
// value and uploads it to the current program at once, so whoever sets a
// uniform makes its program current first.
template <class Impl>
struct Uniform {
  Impl data;

  template <class Value>
  void set(Value&& value) {
    data.set(std::forward<Value>(value));
  }

  std::string to_string() const { return "Uniform { data: " + data.to_string() + " }"; }
};

// The uniform of a lookup that may have found nothing, or the error
// "failed to load uniform '{name}'".
Result<RawUniform> require_raw_uniform(std::optional<RawUniform> raw, std::string_view name);

}  // namespace veltrane
