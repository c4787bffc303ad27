#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "buffer/attachment.hpp"
#include "gl/gl.hpp"

namespace veltrane {

// An image that can be attached to a frame buffer or be the source of a blit:
// a texture or a render buffer. Holders that need either keep a
// std::shared_ptr<FrameBufferAttachable>.
class FrameBufferAttachable {
 public:
  virtual ~FrameBufferAttachable() = default;

  virtual std::string to_string() const = 0;
  virtual void bind() const = 0;
  // (width, height) of level 0 of the image bound now: call bind() first.
  virtual std::pair<std::int32_t, std::int32_t> size() const = 0;
  // The OpenGL attach call alone, to the frame buffer bound to `target`: no
  // binding, no attachment record.
  virtual void attach(Attachment attachment, GLenum target) const = 0;

 protected:
  FrameBufferAttachable() = default;
  FrameBufferAttachable(const FrameBufferAttachable&) = default;
  FrameBufferAttachable& operator=(const FrameBufferAttachable&) = default;
};

}  // namespace veltrane
