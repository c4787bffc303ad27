/*
 * Copies one attachment kind between two shared frame buffers with a single glBlitNamedFramebuffer
 * call. The source and target rectangles are worked out lazily: resize only records the resolution
 * and sets rects_invalid, and the next draw recomputes each rectangle, from its storage's size
 * when a storage is given, else from that resolution.
 */
#include "render/blit.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/release.hpp"
#include "core/value_text.hpp"
#include "gl/gl.hpp"

namespace veltrane {
namespace {

// With no storage the rectangle is the last resolution given to resize. With a storage, it is
// bound and its size read, and negative sides clamp to 0 before the unsigned cast: a size of (-1,
// 600) gives a 0x600 rectangle at the origin.
Rectangle rectangle_of(const FrameBufferAttachable* storage, Resolution resolution) {
  if (!storage) return {0, 0, resolution.width, resolution.height};
  storage->bind();
  const auto [width, height] = storage->size();
  return {0, 0, static_cast<std::uint32_t>(std::max(width, 0)),
          static_cast<std::uint32_t>(std::max(height, 0))};
}

}  // namespace

std::string Rectangle::to_string() const {
  return fmt::format("Rectangle {{ x: {}, y: {}, width: {}, height: {} }}", x, y, width, height);
}

BlitAttachmentPass::BlitAttachmentPass(Attachment attachment, Shared<FrameBuffer> source_buffer,
                                       Shared<FrameBuffer> target_buffer,
                                       std::shared_ptr<FrameBufferAttachable> source_storage,
                                       std::shared_ptr<FrameBufferAttachable> target_storage)
    : attachment(attachment),
      source_buffer(std::move(source_buffer)),
      target_buffer(std::move(target_buffer)),
      source_storage(std::move(source_storage)),
      target_storage(std::move(target_storage)) {}

BlitAttachmentPass::~BlitAttachmentPass() {
  release_in_order(source_buffer, target_buffer, source_storage, target_storage);
}

std::string BlitAttachmentPass::to_string() const {
  return fmt::format(
      "BlitAttachmentPass {{ attachment: {}, source_buffer: {}, target_buffer: {}, source_storage: {}, "
      "target_storage: {}, source_rect: {}, target_rect: {}, resolution: ({}, {}), rects_invalid: {} }}",
      attachment.to_string(), source_buffer.read()->to_string(), target_buffer.read()->to_string(),
      optional_text(source_storage), optional_text(target_storage), source_rect.to_string(),
      target_rect.to_string(), resolution.width, resolution.height, rects_invalid);
}

void BlitAttachmentPass::resize(std::uint32_t width, std::uint32_t height) {
  resolution = {width, height};
  rects_invalid = true;
}

void BlitAttachmentPass::attach(FrameBuffer& /*frame_buffer*/) {}

void BlitAttachmentPass::draw(const DrawContext& /*context*/) {
  // rects_invalid starts true, so the first draw also computes the rectangles; after a resize they
  // are read here rather than in resize, so storages re-specified later in the same resize round
  // are seen at their new size.
  if (rects_invalid) {
    rects_invalid = false;
    source_rect = rectangle_of(source_storage.get(), resolution);
    target_rect = rectangle_of(target_storage.get(), resolution);
  }
  const auto source = source_buffer.read();
  const auto target = target_buffer.read();
  // Colour is the one buffer that can be filtered between samples.
  const GLenum filter = attachment.kind == Attachment::Kind::Color ? GL_LINEAR : GL_NEAREST;
  // glBlit takes exclusive end coordinates, so the end is origin plus extent: x 0 with width 800
  // gives 800. The sum is formed in uint32 before the cast to GLint.
  const auto end = [](std::uint32_t origin, std::uint32_t extent) {
    return static_cast<GLint>(origin + extent);
  };
  // When the two rectangles differ in size, GL scales the copy using the filter chosen above;
  // clear_bit selects which buffer of each frame buffer is copied.
  glBlitNamedFramebuffer(source->handle(), target->handle(), static_cast<GLint>(source_rect.x),
                         static_cast<GLint>(source_rect.y), end(source_rect.x, source_rect.width),
                         end(source_rect.y, source_rect.height), static_cast<GLint>(target_rect.x),
                         static_cast<GLint>(target_rect.y), end(target_rect.x, target_rect.width),
                         end(target_rect.y, target_rect.height), attachment.clear_bit(), filter);
}

}  // namespace veltrane
