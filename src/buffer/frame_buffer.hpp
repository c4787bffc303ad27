#pragma once

#include <string>
#include <vector>

#include "buffer/attachable.hpp"
#include "buffer/attachment.hpp"
#include "gl/gl.hpp"

namespace veltrane {

class Texture;
class RenderBuffer;

// An OpenGL frame buffer object, or with handle 0 the default frame buffer,
// with a record of every attachment point attached so far, in order of first
// attachment. Move-only; the steps that use one share it as Shared<FrameBuffer>.
// Attached images are not owned: their holders release them.
class FrameBuffer {
 public:
  // glGenFramebuffers; no records.
  FrameBuffer();
  // Stands for the default frame buffer: handle 0, no OpenGL call.
  static FrameBuffer default_frame_buffer();

  FrameBuffer(FrameBuffer&& other) noexcept;
  FrameBuffer& operator=(FrameBuffer&& other) noexcept;
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;
  ~FrameBuffer();

  GLuint handle() const { return handle_; }
  const std::vector<Attachment>& attachments() const { return attachments_; }

  // Binds the frame buffer to `target` and the texture on its unit, records the
  // attachment point (replacing a record of the same point) and, unless this
  // is the default frame buffer, attaches level 0 of the texture. Only 2D and
  // 2D multisample textures can be attached to a frame buffer object.
  void attach(const Texture& texture, Attachment attachment, GLenum target);
  // The same for a render buffer.
  void attach_render_buffer(const RenderBuffer& render_buffer, Attachment attachment, GLenum target);

  // Draw buffers from the colour records, in record order ([GL_NONE] without
  // any); nothing for the default frame buffer.
  void update_draw_buffers() const;

  // The glClear bits of every record; 0 without records.
  GLbitfield clear_mask() const;

  std::string to_string() const;

 private:
  struct DefaultTag {};
  explicit FrameBuffer(DefaultTag) {}
  void attach_image(const FrameBufferAttachable& image, Attachment attachment, GLenum target);

  GLuint handle_ = 0;
  std::vector<Attachment> attachments_;
};

}  // namespace veltrane
