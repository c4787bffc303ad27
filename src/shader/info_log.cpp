/*
 * Reads the info log of a shader or program object as text. One template asks for the log's
 * length, reads that many bytes into a zeroed buffer, cuts them at the first zero and decodes them
 * lossily. The two public functions only supply the matching glGet*iv and glGet*InfoLog calls.
 */
#include "shader/info_log.hpp"

#include <cstring>
#include <vector>

#include "core/utf8.hpp"
#include "gl/gl.hpp"

namespace veltrane {

namespace {

template <class GetLength, class GetLog>
std::string read_log(GetLength get_length, GetLog get_log) {
  GLint length = 0;
  get_length(GL_INFO_LOG_LENGTH, &length);
  // A length of zero or less means there is no log, so the log call is skipped and the result is
  // empty.
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
  get_log(length, buffer.data());
  // The driver ends the log with a zero; a log without one is read to the end.
  const std::size_t text_length = strnlen(buffer.data(), buffer.size());
  return decode_utf8_lossy(std::string_view(buffer.data(), text_length));
}

}  // namespace

std::string shader_info_log(std::uint32_t shader) {
  return read_log([&](GLenum what, GLint* out) { glGetShaderiv(shader, what, out); },
                  [&](GLint size, char* out) { glGetShaderInfoLog(shader, size, nullptr, out); });
}

std::string program_info_log(std::uint32_t program) {
  return read_log([&](GLenum what, GLint* out) { glGetProgramiv(program, what, out); },
                  [&](GLint size, char* out) { glGetProgramInfoLog(program, size, nullptr, out); });
}

}  // namespace veltrane
