#pragma once

#include <cstdint>
#include <string>

namespace veltrane {

// An active uniform as the linker reports it. Only the location takes part in
// lookups and uploads; type and size are kept for the debug text.
struct RawUniform {
  std::int32_t location = -1;
  std::uint32_t data_type = 0;  // GL type enum (GL_FLOAT_VEC3, GL_SAMPLER_2D, ...)
  std::int32_t size = 0;        // array length, 1 for a plain uniform

  std::string to_string() const;
};

}  // namespace veltrane
