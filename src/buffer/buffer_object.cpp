/*
 * Gives buffer-object errors a name and a message, and converts them into the general Error type.
 * Its detail functions each wrap one OpenGL buffer call: create, bind, unbind, upload, map, unmap
 * and delete. Upload, map and unmap act on whatever buffer is bound to the given target, so the
 * caller binds first. Creating, binding and unbinding log at trace level through one shared
 * logger, and log_upload logs an upload's length.
 */
#include "buffer/buffer_object.hpp"

#include "core/log.hpp"

namespace veltrane {

namespace {
// The logger is fetched on the first call and then reused.
const std::shared_ptr<spdlog::logger>& logger() {
  static const auto instance = logging::get("veltrane::buffer::buffer_object");
  return instance;
}
}  // namespace

std::string_view to_string(BufferObjectError error) {
  switch (error) {
    case BufferObjectError::NotConfigured: return "NotConfigured";
    case BufferObjectError::MapFailed: return "MapFailed";
    case BufferObjectError::UnmapFailed: return "UnmapFailed";
    case BufferObjectError::InvalidRange: return "InvalidRange";
  }
  return "?";
}

std::string_view message(BufferObjectError error) {
  switch (error) {
    case BufferObjectError::NotConfigured: return "buffer has not been configured yet";
    case BufferObjectError::MapFailed: return "failed to map buffer range";
    case BufferObjectError::UnmapFailed: return "failed to unmap buffer";
    case BufferObjectError::InvalidRange: return "provided range is out of bounds";
  }
  return "?";
}

// The Error carries the readable message, not the enum's name.
Error to_error(BufferObjectError error) { return Error(std::string(message(error))); }

namespace detail {

GLuint create_buffer() {
  VLOG_TRACE(logger(), "Creating VBO...");
  GLuint handle = 0;
  glGenBuffers(1, &handle);
  return handle;
}

void bind_buffer(GLenum target, GLuint handle) {
  VLOG_TRACE(logger(), "Binding VBO...");
  glBindBuffer(target, handle);
}

void unbind_buffer(GLenum target) {
  VLOG_TRACE(logger(), "Unbinding VBO...");
  glBindBuffer(target, 0);
}

void log_upload(std::size_t count) {
  VLOG_TRACE(logger(), "Uploading data (with length {}) to VBO...", count);
}

void buffer_data(GLenum target, std::size_t bytes, const void* data, GLenum usage_hint) {
  // The byte count is converted to the signed GLsizeiptr that OpenGL takes.
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage_hint);
}

void* map_buffer(GLenum target, std::size_t bytes, GLbitfield access) {
  // Always maps from offset 0 over `bytes`. The result is null when OpenGL cannot map the range.
  return glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes), access);
}

// glUnmapBuffer returns GL_FALSE when the buffer's contents were lost while it was mapped, which
// this reports as false.
bool unmap_buffer(GLenum target) { return glUnmapBuffer(target) == GL_TRUE; }

void delete_buffer(GLuint handle) { glDeleteBuffers(1, &handle); }

}  // namespace detail

}  // namespace veltrane
