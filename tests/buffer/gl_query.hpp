#pragma once

#include <string>
#include <vector>

#include "support/gl_test.hpp"

namespace veltrane::testing {

inline GLint gl_integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

inline GLint texture_parameter(GLuint texture, GLenum name) {
  GLint value = 0;
  glGetTextureParameteriv(texture, name, &value);
  return value;
}

// The first argument of every recorded call with this name, as an integer.
inline std::vector<long long> first_args(const GlCallRecorder& recorder, const std::string& name,
                                         std::size_t index = 0) {
  std::vector<long long> out;
  for (const auto& call : recorder.named(name)) out.push_back(static_cast<long long>(call.args.at(index)));
  return out;
}

}  // namespace veltrane::testing
