/*
 * Implements the read-back and upload for each value type a uniform can hold. Reads query a
 * program object by handle and location. Uploads pass only a location, so they act on whichever
 * program glUseProgram made current. Vector and matrix reads share one bounded float query, and
 * the unsigned and bool reads share one uint query.
 */
#include "shader/primitive_uniform.hpp"

#include <glm/gtc/type_ptr.hpp>

#include "gl/gl.hpp"

namespace veltrane {

namespace {

// glGetnUniformfv takes the buffer's size in bytes.
template <class T>
T read_floats(std::uint32_t program, std::int32_t location) {
  // Building T from 0.0f zeroes every component, including all sixteen of a mat4, so anything the
  // query leaves unwritten reads as zero.
  T value(0.0f);
  // sizeof(T) bounds the write: 64 bytes for a mat4, 16 for a vec4 and 12 for a vec3.
  glGetnUniformfv(program, location, sizeof(T), glm::value_ptr(value));
  return value;
}

std::uint32_t read_uint(std::uint32_t program, std::int32_t location) {
  GLuint value = 0;
  glGetUniformuiv(program, location, &value);
  return value;
}

}  // namespace

glm::mat4 UniformValueTraits<glm::mat4>::read(std::uint32_t program, std::int32_t location) {
  return read_floats<glm::mat4>(program, location);
}
void UniformValueTraits<glm::mat4>::upload(std::int32_t location, const glm::mat4& value) {
  // glm stores matrices column-major, the layout OpenGL expects, so no transpose is asked for.
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

glm::vec4 UniformValueTraits<glm::vec4>::read(std::uint32_t program, std::int32_t location) {
  return read_floats<glm::vec4>(program, location);
}
void UniformValueTraits<glm::vec4>::upload(std::int32_t location, const glm::vec4& value) {
  glUniform4fv(location, 1, glm::value_ptr(value));
}

glm::vec3 UniformValueTraits<glm::vec3>::read(std::uint32_t program, std::int32_t location) {
  return read_floats<glm::vec3>(program, location);
}
void UniformValueTraits<glm::vec3>::upload(std::int32_t location, const glm::vec3& value) {
  glUniform3fv(location, 1, glm::value_ptr(value));
}

float UniformValueTraits<float>::read(std::uint32_t program, std::int32_t location) {
  GLfloat value = 0.0f;
  glGetUniformfv(program, location, &value);
  return value;
}
void UniformValueTraits<float>::upload(std::int32_t location, const float& value) {
  glUniform1f(location, value);
}

std::uint32_t UniformValueTraits<std::uint32_t>::read(std::uint32_t program, std::int32_t location) {
  return read_uint(program, location);
}
void UniformValueTraits<std::uint32_t>::upload(std::int32_t location, const std::uint32_t& value) {
  glUniform1ui(location, value);
}

// The companions are declared bool in GLSL but travel as unsigned values.
std::uint8_t UniformValueTraits<std::uint8_t>::read(std::uint32_t program, std::int32_t location) {
  // Only the low byte is kept, so a stored 1 reads back as 1.
  return static_cast<std::uint8_t>(read_uint(program, location) & 0xFFu);
}
void UniformValueTraits<std::uint8_t>::upload(std::int32_t location, const std::uint8_t& value) {
  glUniform1ui(location, value);
}

bool UniformValueTraits<bool>::read(std::uint32_t program, std::int32_t location) {
  // Any nonzero stored value reads as true.
  return read_uint(program, location) != 0;
}
void UniformValueTraits<bool>::upload(std::int32_t location, const bool& value) {
  glUniform1i(location, value ? 1 : 0);
}

}  // namespace veltrane
