/*
 * Formats the two error-context messages that a shader wrapper's UniformLoader attaches when its
 * program fails to build or a uniform lookup fails.
 */
#include "shader/uniform_loader.hpp"

#include "fmt/format.h"

namespace veltrane {

std::string program_creation_context(std::string_view program_name) {
  return fmt::format("failed to create {} shader program", program_name);
}

std::string uniform_load_context(std::string_view uniform_name, std::string_view program_name) {
  return fmt::format("could not load uniform '{}' from {} shader", uniform_name, program_name);
}

}  // namespace veltrane
