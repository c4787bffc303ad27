/*
 * Provides test doubles for pipeline passes and actions that log their lifecycle calls as text
 * into one shared journal. A test can then check the order in which the pipeline resizes,
 * attaches, draws, runs and releases them. A StubPass gets its attachments from with() calls made
 * before use. Its on_draw and on_release hooks run after the matching journal entry has been
 * written.
 */
#pragma once

// A pass that does nothing on the GPU but what a test asks of it, and writes
// every call it receives into a journal shared with the test.

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "buffer/attachment.hpp"
#include "buffer/frame_buffer.hpp"
#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "gl/gl.hpp"
#include "render/pipeline.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"

namespace veltrane::testing {

using Journal = std::vector<std::string>;

class StubPass final : public PipelinePass {
 public:
  // kind defaults to ForwardPass; because the journal is shared, entries from several stubs
  // interleave in the order the calls happen.
  StubPass(std::string name, std::shared_ptr<Journal> journal, RenderPass kind = RenderPass::ForwardPass)
      : name_(std::move(name)), journal_(std::move(journal)), kind_(kind) {}
  // The release entry is written before the hook runs, so a hook that reads the journal already
  // sees it.
  ~StubPass() override {
    journal_->push_back("release " + name_);
    if (on_release_) on_release_();
  }

  // An RGBA8 texture at a colour point or a depth render buffer at Depth;
  // re-specified on every resize, attached on every attach.
  StubPass& with(Attachment attachment) {
    // Several colour attachments are kept in the order given. Any non-colour attachment creates
    // the depth render buffer, replacing one made by an earlier call.
    if (attachment.kind == Attachment::Kind::Color)
      colours_.emplace_back(std::make_shared<Texture>(TextureTarget::Texture2D), attachment);
    else
      depth_ = std::make_shared<RenderBuffer>();
    return *this;
  }
  StubPass& on_draw(std::function<void(const DrawContext&)> action) {
    on_draw_ = std::move(action);
    return *this;
  }

  StubPass& on_release(std::function<void()> action) {
    on_release_ = std::move(action);
    return *this;
  }

  std::string to_string() const override { return "StubPass { name: " + name_ + " }"; }
  std::string_view name() const override { return name_; }
  void resize(std::uint32_t width, std::uint32_t height) override {
    // The resize is logged before storage is re-specified; for example, a pass named main resized
    // to 640 by 360 logs "resize main 640x360".
    journal_->push_back(fmt::format("resize {} {}x{}", name_, width, height));
    for (auto& [texture, attachment] : colours_)
      texture->allocate_2d(GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                           GL_UNSIGNED_BYTE);
    if (depth_) depth_->storage(GL_DEPTH_COMPONENT, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  }
  void attach(FrameBuffer& frame_buffer) override {
    // Logging the frame buffer's handle lets a test tell which frame buffer each pass was attached
    // to.
    journal_->push_back(fmt::format("attach {} {}", name_, frame_buffer.handle()));
    for (auto& [texture, attachment] : colours_) frame_buffer.attach(*texture, attachment, GL_FRAMEBUFFER);
    if (depth_) frame_buffer.attach_render_buffer(*depth_, Attachment::Depth, GL_FRAMEBUFFER);
  }
  void draw(const DrawContext& context) override {
    // The journal entry is written even when no on_draw hook is set.
    journal_->push_back("draw " + name_);
    if (on_draw_) on_draw_(context);
  }
  RenderPass kind() const override { return kind_; }

  // Lets a test read back the textures this pass renders into, together with their attachment
  // points.
  const std::vector<std::pair<std::shared_ptr<Texture>, Attachment>>& colours() const { return colours_; }

 private:
  std::string name_;
  std::shared_ptr<Journal> journal_;
  RenderPass kind_;
  std::vector<std::pair<std::shared_ptr<Texture>, Attachment>> colours_;
  // Stays null until with() receives a non-colour attachment; resize and attach skip it while it
  // is null.
  std::shared_ptr<RenderBuffer> depth_;
  std::function<void(const DrawContext&)> on_draw_;
  std::function<void()> on_release_;
};

class StubAction final : public PipelineAction {
 public:
  StubAction(std::string name, std::shared_ptr<Journal> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}
  std::string_view name() const override { return name_; }
  // An action only logs its run, since it has no targets to resize or attach.
  void run() override { journal_->push_back("run " + name_); }

 private:
  std::string name_;
  std::shared_ptr<Journal> journal_;
};

}  // namespace veltrane::testing
