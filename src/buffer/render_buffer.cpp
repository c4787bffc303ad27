/*
 * Owns one render buffer name, deleted with the object unless moved out, and lets FrameBuffer
 * attach it through the FrameBufferAttachable overrides.
 */
#include "buffer/render_buffer.hpp"

#include <fmt/format.h>

namespace veltrane {

RenderBuffer::RenderBuffer() { glGenRenderbuffers(1, &handle_); }

RenderBuffer::RenderBuffer(RenderBuffer&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}

RenderBuffer& RenderBuffer::operator=(RenderBuffer&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

RenderBuffer::~RenderBuffer() {
  if (handle_ != 0) glDeleteRenderbuffers(1, &handle_);
}

void RenderBuffer::bind() const { glBindRenderbuffer(GL_RENDERBUFFER, handle_); }

void RenderBuffer::storage(GLenum internal_format, GLsizei width, GLsizei height) {
  // glRenderbufferStorage acts on the render buffer bound to GL_RENDERBUFFER, hence the bind
  // first.
  bind();
  glRenderbufferStorage(GL_RENDERBUFFER, internal_format, width, height);
}

std::string RenderBuffer::to_string() const { return fmt::format("RenderBuffer {{ handle: {} }}", handle_); }

std::pair<std::int32_t, std::int32_t> RenderBuffer::size() const {
  GLint width = 0, height = 0;
  // Queries the render buffer currently bound to GL_RENDERBUFFER, so the caller binds this one
  // first.
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
  return {width, height};
}

void RenderBuffer::attach(Attachment attachment, GLenum target) const {
  // Attaches to whichever frame buffer is bound to `target`; FrameBuffer::attach_image binds it
  // beforehand.
  glFramebufferRenderbuffer(target, attachment.point(), GL_RENDERBUFFER, handle_);
}

}  // namespace veltrane
