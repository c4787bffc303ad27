#pragma once

#include <string_view>

#include "gl/gl.hpp"

namespace veltrane {

// Why a frame buffer is incomplete: one of the incomplete values of
// glCheckNamedFramebufferStatus, with a sentence for each.
class FrameBufferStatus {
 public:
  // A value that is not an incomplete status (GL_FRAMEBUFFER_COMPLETE
  // included) is a fatal stop naming it.
  static FrameBufferStatus from_gl(GLenum value);

  GLenum value() const { return value_; }
  std::string_view message() const;

 private:
  explicit FrameBufferStatus(GLenum value) : value_(value) {}
  GLenum value_;
};

}  // namespace veltrane
