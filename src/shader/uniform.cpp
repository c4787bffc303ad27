/*
 * Turns an empty uniform lookup into a named load error and passes a found uniform on.
 */
#include "shader/uniform.hpp"

#include "fmt/format.h"

namespace veltrane {

Result<RawUniform> require_raw_uniform(std::optional<RawUniform> raw, std::string_view name) {
  if (!raw) return fail(fmt::format("failed to load uniform '{}'", name));
  return *raw;
}

}  // namespace veltrane
