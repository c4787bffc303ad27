/*
 * Wraps a frame buffer object's lifetime and keeps a list of attachment records beside it, from
 * which the draw buffers and the glClear mask are derived. Both public attach methods go through
 * attach_image, which binds, records and then asks the image itself to attach. A Texture and a
 * RenderBuffer therefore differ only in their FrameBufferAttachable overrides. A handle of 0 marks
 * both the default frame buffer and a moved-from object, and the methods that would touch a frame
 * buffer object skip it.
 */
#include "buffer/frame_buffer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"

namespace veltrane {

FrameBuffer::FrameBuffer() { glGenFramebuffers(1, &handle_); }

FrameBuffer FrameBuffer::default_frame_buffer() { return FrameBuffer(DefaultTag{}); }

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), attachments_(std::move(other.attachments_)) {}

// Swapping hands this object's old handle to `other`, whose destructor then deletes it.
FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(attachments_, other.attachments_);
  return *this;
}

FrameBuffer::~FrameBuffer() {
  if (handle_ != 0) glDeleteFramebuffers(1, &handle_);
}

void FrameBuffer::attach(const Texture& texture, Attachment attachment, GLenum target) {
  attach_image(texture, attachment, target);
}

void FrameBuffer::attach_render_buffer(const RenderBuffer& render_buffer, Attachment attachment, GLenum target) {
  attach_image(render_buffer, attachment, target);
}

void FrameBuffer::attach_image(const FrameBufferAttachable& image, Attachment attachment, GLenum target) {
  // The image's attach call works on whatever frame buffer is bound to `target`, so this binding
  // has to come first.
  glBindFramebuffer(target, handle_);
  image.bind();
  // Records are matched by Attachment equality, so attaching a second image at one point keeps a
  // single record in its first position.
  const auto same_point = std::find(attachments_.begin(), attachments_.end(), attachment);
  if (same_point != attachments_.end())
    *same_point = attachment;
  else
    attachments_.push_back(attachment);
  // The default frame buffer has its own images.
  if (handle_ == 0) return;
  image.attach(attachment, target);
}

void FrameBuffer::update_draw_buffers() const {
  if (handle_ == 0) return;
  std::vector<GLenum> draw_buffers;
  // Records colour, depth, colour give the two colour points in that order; a depth-only frame
  // buffer gives [GL_NONE].
  for (const auto& attachment : attachments_)
    if (attachment.kind == Attachment::Kind::Color) draw_buffers.push_back(attachment.point());
  if (draw_buffers.empty()) draw_buffers.push_back(GL_NONE);
  glNamedFramebufferDrawBuffers(handle_, static_cast<GLsizei>(draw_buffers.size()), draw_buffers.data());
}

GLbitfield FrameBuffer::clear_mask() const {
  GLbitfield mask = 0;
  for (const auto& attachment : attachments_) mask |= attachment.clear_bit();
  return mask;
}

std::string FrameBuffer::to_string() const {
  std::string records;
  for (const auto& attachment : attachments_)
    records += (records.empty() ? "" : ", ") + attachment.to_string();
  return fmt::format("FrameBuffer {{ handle: {}, attachments: [{}] }}", handle_, records);
}

}  // namespace veltrane
