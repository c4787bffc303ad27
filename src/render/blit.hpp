#pragma once

// Copies one kind of buffer from one frame buffer into another with a single
// blit, scaling between the two rectangles when their sizes differ.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/attachable.hpp"
#include "buffer/attachment.hpp"
#include "buffer/frame_buffer.hpp"
#include "core/shared.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"

namespace veltrane {

// In pixels.
struct Rectangle {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::string to_string() const;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct Resolution {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Adds no attachment to the frame buffer of its step, and must not be
// registered on a frame buffer it reads or writes: the pipeline holds that one
// exclusively while the blit draws.
class BlitAttachmentPass final : public PipelinePass {
 public:
  // A storage, when given, is the image that holds the copied buffer in that
  // frame buffer; its size is then the rectangle's size, else the last size
  // given to resize is.
  BlitAttachmentPass(Attachment attachment, Shared<FrameBuffer> source_buffer,
                     Shared<FrameBuffer> target_buffer,
                     std::shared_ptr<FrameBufferAttachable> source_storage = nullptr,
                     std::shared_ptr<FrameBufferAttachable> target_storage = nullptr);
  // Releases the frame buffers before the storages.
  ~BlitAttachmentPass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "blit attachment"; }
  // Only marks the rectangles stale: the storages' owners re-specify them in
  // their own resize, which may come later in the pipeline.
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::BlitAttachmentPass; }

  Attachment attachment;
  Shared<FrameBuffer> source_buffer;
  Shared<FrameBuffer> target_buffer;
  std::shared_ptr<FrameBufferAttachable> source_storage;
  std::shared_ptr<FrameBufferAttachable> target_storage;
  Rectangle source_rect;
  Rectangle target_rect;
  Resolution resolution;
  bool rects_invalid = true;
};

}  // namespace veltrane
