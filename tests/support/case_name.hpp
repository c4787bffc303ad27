#pragma once

#include <string>
#include <string_view>

namespace veltrane::testing {

// A text as the name of a parameterised test's case: letters and digits are
// kept, anything else becomes an underscore ("8.001 s" gives "8_001_s").
inline std::string case_name(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += kept ? c : '_';
  }
  return name;
}

}  // namespace veltrane::testing
