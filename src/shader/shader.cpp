/*
 * Compiles one shader stage from source and deletes the shader object when its Shader is released.
 */
#include "shader/shader.hpp"

#include "gl/gl.hpp"
#include "shader/info_log.hpp"

namespace veltrane {

Shader::~Shader() {
  if (handle_ != 0) glDeleteShader(handle_);
}

Result<Shader> compile_shader(ShaderKind kind, std::string_view source) {
  Shader shader(glCreateShader(static_cast<GLenum>(kind)));
  const GLchar* text = source.data();
  const auto length = static_cast<GLint>(source.size());
  // Passing the length lets the source lack a terminating zero.
  glShaderSource(shader.handle(), 1, &text, &length);
  glCompileShader(shader.handle());
  GLint status = 0;
  glGetShaderiv(shader.handle(), GL_COMPILE_STATUS, &status);
  if (status != 0) return shader;
  // The log is read before the shader goes out of scope and deletes its object.
  return fail(shader_info_log(shader.handle()));
}

}  // namespace veltrane
