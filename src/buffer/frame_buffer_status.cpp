/*
 * Turns a glCheckNamedFramebufferStatus result into a FrameBufferStatus that carries its
 * explanation. A fixed table pairs each incomplete status with a sentence. from_gl accepts only
 * listed values, and since the constructor is private, every instance holds one of them.
 */
#include "buffer/frame_buffer_status.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "core/fatal.hpp"

namespace veltrane {

namespace {
struct StatusSentence {
  GLenum value;
  std::string_view message;
};
constexpr StatusSentence STATUS_SENTENCES[] = {
    {GL_FRAMEBUFFER_UNDEFINED,
     "The specified framebuffer is the default read or draw framebuffer, but the default framebuffer does "
     "not exist."},
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Some of the framebuffer attachment points are framebuffer incomplete."},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "The framebuffer does not have at least one image attached to it."},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "There is no draw buffer set."},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "There is no read buffer set."},
    {GL_FRAMEBUFFER_UNSUPPORTED,
     "The combination of internal formats of the attached images violates an implementation-dependent set of "
     "restrictions."},
    {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE,
     "The configured samples is not the same for all attached renderbuffers and textures"},
    {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS, "Inconsistent layering on attachments"},
};

// Linear search over the table's eight entries; null for any value not listed,
// GL_FRAMEBUFFER_COMPLETE among them.
const StatusSentence* find(GLenum value) {
  const auto* it = std::find_if(std::begin(STATUS_SENTENCES), std::end(STATUS_SENTENCES),
                                [&](const StatusSentence& s) { return s.value == value; });
  return it == std::end(STATUS_SENTENCES) ? nullptr : it;
}
}  // namespace

FrameBufferStatus FrameBufferStatus::from_gl(GLenum value) {
  if (find(value) == nullptr) fatal(fmt::format("unknown frame buffer status 0x{:X}", value));
  return FrameBufferStatus(value);
}

// The lookup is dereferenced without a check because every instance came through from_gl, which
// stopped on any unlisted value.
std::string_view FrameBufferStatus::message() const { return find(value_)->message; }

}  // namespace veltrane
