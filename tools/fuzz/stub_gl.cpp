/*
 * Answers the OpenGL loader with functions that hand out object names, report success and read
 * every byte of each buffer and texture upload, so a wrong size or pointer shows up as a sanitizer
 * report in this process. stub_proc maps each requested entry point name to one of these
 * functions, and load_stub_gl hands stub_proc to gl::load_entry_points. Two pieces of state are
 * shared. next_name is the counter every name-creating function counts up from. unpack_alignment
 * is set by glPixelStorei and read both by glGetIntegerv and by the texture upload sizes.
 */
#include "stub_gl.hpp"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "gl/gl.hpp"
#include "gl/loader.hpp"

namespace veltrane::tools {
namespace {

// Shared by every generator and creator, so a buffer and a texture get different names; counting
// starts at 1, leaving 0 unused.
GLuint next_name = 1;
// 4 matches the OpenGL default unpack alignment until glPixelStorei changes it.
GLint unpack_alignment = 4;
// Volatile, so the store, and with it the sum over every byte, cannot be dropped by the optimiser.
volatile unsigned char sink;

// Reads the whole range, as a driver copying it would.
void touch(const void* data, std::size_t bytes) {
  if (data == nullptr) return;
  const auto* p = static_cast<const unsigned char*>(data);
  unsigned char sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) sum = static_cast<unsigned char>(sum + p[i]);
  sink = sum;
}

std::size_t pixel_bytes(GLenum format, GLenum type) {
  // Formats not listed, such as GL_RGBA, count 4 components, and types not listed count 4 bytes
  // per component. For example, GL_RGB with GL_UNSIGNED_BYTE gives 3 bytes.
  std::size_t components = 4;
  switch (format) {
    case GL_RED: case GL_RED_INTEGER: case GL_DEPTH_COMPONENT: components = 1; break;
    case GL_RG: case GL_RG_INTEGER: case GL_DEPTH_STENCIL: components = 2; break;
    case GL_RGB: case GL_BGR: case GL_RGB_INTEGER: components = 3; break;
    default: break;
  }
  switch (type) {
    case GL_UNSIGNED_BYTE: case GL_BYTE: return components;
    case GL_UNSIGNED_SHORT: case GL_SHORT: case GL_HALF_FLOAT: return components * 2;
    default: return components * 4;
  }
}

std::size_t image_bytes(GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type) {
  // An empty or negative extent reads nothing.
  if (width <= 0 || height <= 0 || depth <= 0) return 0;
  // A non-positive alignment is taken as 1. Each row is rounded up to the alignment and every row
  // is counted padded: width 5 with GL_RGB and GL_UNSIGNED_BYTE at alignment 4 gives 15 bytes
  // rounded to 16, so a 5x2 image reads 32 bytes.
  const std::size_t align = static_cast<std::size_t>(unpack_alignment > 0 ? unpack_alignment : 1);
  const std::size_t row = (static_cast<std::size_t>(width) * pixel_bytes(format, type) + align - 1) / align * align;
  return row * static_cast<std::size_t>(height) * static_cast<std::size_t>(depth);
}

long answer_zero() { return 0; }

// GL_VERSION answers a string beginning with 4.6.0; every other name answers "stub".
const GLubyte* get_string(GLenum name) {
  return reinterpret_cast<const GLubyte*>(name == GL_VERSION ? "4.6.0 stub" : "stub");
}
const GLubyte* get_stringi(GLenum, GLuint) { return reinterpret_cast<const GLubyte*>("GL_stub_none"); }
void get_integerv(GLenum name, GLint* out) {
  switch (name) {
    // One extension, whose name glGetStringi gives for any index.
    case GL_NUM_EXTENSIONS: *out = 1; break;
    case GL_UNPACK_ALIGNMENT: *out = unpack_alignment; break;
    case GL_MAX_TEXTURE_SIZE: *out = 16384; break;
    case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: *out = 192; break;
    default: *out = 0;
  }
}
void pixel_storei(GLenum name, GLint value) {
  // Only the unpack alignment is kept, as it alone changes how many bytes a texture upload reads
  // here.
  if (name == GL_UNPACK_ALIGNMENT) unpack_alignment = value;
}
void gen_names(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i) names[i] = next_name++;
}
void create_targeted_names(GLenum, GLsizei n, GLuint* names) { gen_names(n, names); }
GLuint create_name() { return next_name++; }
GLuint create_shader(GLenum) { return next_name++; }
// Compile and link status answer GL_TRUE; every other query, such as a log length, answers 0.
void status_true(GLuint, GLenum name, GLint* out) {
  *out = name == GL_COMPILE_STATUS || name == GL_LINK_STATUS ? GL_TRUE : 0;
}
void buffer_data(GLenum, GLsizeiptr size, const void* data, GLenum) {
  touch(data, static_cast<std::size_t>(size));
}
void named_buffer_data(GLuint, GLsizeiptr size, const void* data, GLenum) {
  touch(data, static_cast<std::size_t>(size));
}
void buffer_sub_data(GLenum, GLintptr, GLsizeiptr size, const void* data) {
  touch(data, static_cast<std::size_t>(size));
}
void tex_image_2d(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum type,
                           const void* data) {
  touch(data, image_bytes(width, height, 1, format, type));
}
void tex_sub_image_2d(GLenum, GLint, GLint, GLint, GLsizei width, GLsizei height, GLenum format,
                               GLenum type, const void* data) {
  touch(data, image_bytes(width, height, 1, format, type));
}
void tex_image_3d(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLsizei depth, GLint, GLenum format,
                           GLenum type, const void* data) {
  touch(data, image_bytes(width, height, depth, format, type));
}

// Names are matched in order: exact names first, then the prefix rules below.
GLADapiproc stub_proc(const char* name) {
  const std::string_view n(name);
  const auto proc = [](auto f) { return reinterpret_cast<GLADapiproc>(f); };
  if (n == "glGetString") return proc(get_string);
  if (n == "glGetStringi") return proc(get_stringi);
  if (n == "glGetIntegerv") return proc(get_integerv);
  if (n == "glPixelStorei") return proc(pixel_storei);
  if (n == "glCreateShader") return proc(create_shader);
  if (n == "glCreateProgram") return proc(create_name);
  if (n == "glGetShaderiv" || n == "glGetProgramiv") return proc(status_true);
  if (n == "glBufferData") return proc(buffer_data);
  if (n == "glNamedBufferData") return proc(named_buffer_data);
  if (n == "glBufferSubData") return proc(buffer_sub_data);
  if (n == "glTexImage2D") return proc(tex_image_2d);
  if (n == "glTexSubImage2D") return proc(tex_sub_image_2d);
  if (n == "glTexImage3D") return proc(tex_image_3d);
  // glGenerateMipmap and glGenerateTextureMipmap start with glGen but take no count and name
  // array, so they fall through to the no-op.
  if (n.starts_with("glGen") && n != "glGenerateMipmap" && n != "glGenerateTextureMipmap") return proc(gen_names);
  // These two take a target before the count, so they are matched before the plural glCreate rule,
  // which would otherwise read the target as the count.
  if (n == "glCreateTextures" || n == "glCreateQueries") return proc(create_targeted_names);
  if (n.starts_with("glCreate") && n.ends_with("s")) return proc(gen_names);
  // Every other call: nothing happens, and a query answers 0 (GL_NO_ERROR,
  // no location, a null mapping).
  return proc(answer_zero);
}

}  // namespace

void load_stub_gl() {
  gl::load_entry_points(stub_proc);
}

}  // namespace veltrane::tools
