#include "shader/program.hpp"

#include <algorithm>
#include <string>

#include "core/utf8.hpp"
#include "core/value_text.hpp"
#include "fmt/format.h"
#include "gl/gl.hpp"
#include "shader/info_log.hpp"
#include "shader/shader.hpp"

namespace veltrane {

namespace {

// The name of active uniform `index`. The buffer grows until the name fits
// with room to spare, because a name that fills the buffer exactly cannot be
// told apart from a truncated one.
std::string active_uniform_name(GLuint program, GLuint index, GLint& size, GLenum& type) {
  std::string buffer(16, '\0');
  for (;;) {
    GLsizei length = 0;
    glGetActiveUniform(program, index, static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                       buffer.data());
    // A driver that reports more than it can have written is not trusted.
    length = std::clamp<GLsizei>(length, 0, static_cast<GLsizei>(buffer.size()) - 1);
    if (static_cast<std::size_t>(length) + 1 < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

Result<LinkedState> load_uniforms(GLuint program) {
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  LinkedState state;
  state.uniforms.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (GLint i = 0; i < count; ++i) {
    GLint size = 0;
    GLenum type = 0;
    std::string name = active_uniform_name(program, static_cast<GLuint>(i), size, type);
    const GLint location = glGetUniformLocation(program, name.c_str());
    if (!is_valid_utf8(name))
      return fail(fmt::format("illegal uniform name '{}'", decode_utf8_lossy(name)));
    state.uniforms.emplace(std::move(name), RawUniform{location, type, size});
  }
  return state;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (handle_ != 0) glDeleteProgram(handle_);
}

std::string ShaderProgram::to_string() const {
  return fmt::format("ShaderProgram {{ handle: {}, linked_state: {} }}", handle_,
                     optional_text(linked_state_));
}

void ShaderProgram::use() const { glUseProgram(handle_); }

std::optional<RawUniform> ShaderProgram::raw_uniform(std::string_view name) const {
  if (!linked_state_) return std::nullopt;
  return linked_state_->get(name);
}

Result<> ShaderProgram::link() {
  linked_state_.reset();
  glLinkProgram(handle_);
  GLint status = 0;
  glGetProgramiv(handle_, GL_LINK_STATUS, &status);
  if (status == 0) return fail(program_info_log(handle_));
  linked_state_ = VEL_TRY_CTX(load_uniforms(handle_), "failed to load uniforms");
  return {};
}

// Locals are released in reverse order, which deletes the shaders (fragment
// before vertex) and then, on every error path, the program.
Result<ShaderProgram> ShaderProgram::from_vertex_fragment(std::string_view vertex_source,
                                                          std::string_view fragment_source) {
  ShaderProgram program(glCreateProgram());
  const Shader vertex =
      VEL_TRY_CTX(compile_shader(ShaderKind::Vertex, vertex_source), "failed to compile vertex shader");
  const Shader fragment = VEL_TRY_CTX(compile_shader(ShaderKind::Fragment, fragment_source),
                                      "failed to compile fragment shader");
  glAttachShader(program.handle_, vertex.handle());
  glAttachShader(program.handle_, fragment.handle());
  VEL_TRY_CTX(program.link(), "failed to link shader program");
  return program;
}

Result<ShaderProgram> ShaderProgram::from_compute(std::string_view compute_source) {
  ShaderProgram program(glCreateProgram());
  const Shader compute = VEL_TRY_CTX(compile_shader(ShaderKind::Compute, compute_source),
                                     "failed to compile compute shader");
  glAttachShader(program.handle_, compute.handle());
  VEL_TRY_CTX(program.link(), "failed to link shader program");
  return program;
}

Result<ShaderProgram> ShaderProgram::from_sources(const Stages& stages) {
  ShaderProgram program(glCreateProgram());
  for (const auto& stage : stages) {
    if (!stage) break;
    // Attached shaders live on in the program, so each goes right away.
    const Shader shader = VEL_TRY_CTX(compile_shader(stage->kind, stage->source),
                                      fmt::format("failed to compile {} shader", text(stage->kind)));
    glAttachShader(program.handle_, shader.handle());
  }
  VEL_TRY_CTX(program.link(), "failed to link shader program");
  return program;
}

}  // namespace veltrane
