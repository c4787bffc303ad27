#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "buffer/attachable.hpp"
#include "gl/gl.hpp"

namespace veltrane {

// An OpenGL render buffer (the passes' depth images). Move-only; shared
// holders keep a std::shared_ptr<RenderBuffer>, and the last one deletes it.
class RenderBuffer final : public FrameBufferAttachable {
 public:
  // glGenRenderbuffers; no storage yet.
  RenderBuffer();
  RenderBuffer(RenderBuffer&& other) noexcept;
  RenderBuffer& operator=(RenderBuffer&& other) noexcept;
  ~RenderBuffer() override;

  GLuint handle() const { return handle_; }

  void bind() const override;
  // Binds the render buffer and gives it storage of this format and size.
  void storage(GLenum internal_format, GLsizei width, GLsizei height);

  std::string to_string() const override;
  std::pair<std::int32_t, std::int32_t> size() const override;
  void attach(Attachment attachment, GLenum target) const override;

 private:
  GLuint handle_ = 0;
};

}  // namespace veltrane
