/*
 * Runs an ordered list of steps. A pass step pairs a heap-owned pass with a shared frame buffer,
 * and an action step holds a routine. prepare binds each pass's frame buffer, sizes and attaches
 * its outputs, and checks every non-default frame buffer for completeness. resize only
 * re-specifies outputs. draw clears the window and every other frame buffer, then runs the steps
 * in registration order, building a DrawContext from the current scene for each pass.
 */
#include "render/pipeline.hpp"

#include <fmt/format.h>

#include <utility>

#include "buffer/frame_buffer_status.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "gl/gl.hpp"
#include "scene/scene_manager.hpp"

namespace veltrane {
namespace {

const auto& logger() {
  static const auto instance = logging::get("veltrane::render::pipeline");
  return instance;
}

// Merges the lambdas into one visitor so that std::visit picks the one whose parameter matches the
// held alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

std::string PipelineStep::text() const {
  return std::visit(Overloaded{
                        [](const Pass& p) { return fmt::format("{} pass", p.pass->name()); },
                        [](const Action& a) { return fmt::format("{} action", a.action->name()); },
                    },
                    step);
}

RenderPipeline::RenderPipeline(Shared<SceneManager> scene_manager)
    : scene_manager_(std::move(scene_manager)), cube_(SimpleMesh::cube()) {}

RenderPipeline::~RenderPipeline() { release_in_order(steps_, screen_triangle_, cube_, scene_manager_); }

Shared<FrameBuffer> RenderPipeline::add_pass(std::unique_ptr<PipelinePass> pass) {
  return add_pass_with_frame_buffer(std::move(pass), Shared<FrameBuffer>::make());
}

Shared<FrameBuffer> RenderPipeline::add_default_pass(std::unique_ptr<PipelinePass> pass) {
  return add_pass_with_frame_buffer(std::move(pass),
                                    Shared<FrameBuffer>::make(FrameBuffer::default_frame_buffer()));
}

Shared<FrameBuffer> RenderPipeline::add_pass_with_frame_buffer(std::unique_ptr<PipelinePass> pass,
                                                               Shared<FrameBuffer> frame_buffer) {
  register_step(PipelineStep{PipelineStep::Pass(std::move(pass), frame_buffer)});
  return frame_buffer;
}

void RenderPipeline::register_step(PipelineStep step) {
  VLOG_DEBUG(logger(), "Registered {}", step.text());
  steps_.push_back(std::move(step));
}

Result<> RenderPipeline::prepare(std::uint32_t width, std::uint32_t height) {
  VLOG_DEBUG(logger(), "Preparing rendering pipeline");

  // Steps on the default frame buffer all stand for the one window, so with
  // two or more of them each attaches again before it draws (which binds its
  // outputs afresh; the records are replaced, not added). The count is of
  // steps, not of frame buffer objects.
  std::size_t default_steps = 0;
  for (const auto& step : steps_)
    if (const auto* pass = std::get_if<PipelineStep::Pass>(&step.step))
      if (pass->frame_buffer.read()->handle() == 0) ++default_steps;
  const bool multiple = default_steps >= 2;

  for (auto& step : steps_) {
    VLOG_DEBUG(logger(), "Preparing {}", step.text());
    auto* pass_step = std::get_if<PipelineStep::Pass>(&step.step);
    if (!pass_step) {
      VLOG_DEBUG(logger(), "Prepared {}", step.text());
      continue;
    }
    PipelinePass& pass = *pass_step->pass;
    auto frame_buffer = pass_step->frame_buffer.write();
    const GLuint handle = frame_buffer->handle();
    // Bound while the pass resizes and attaches, so any call of theirs on the GL_FRAMEBUFFER
    // target reaches this step's frame buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, handle);
    // Only set here, never cleared. A lone default step never reattaches in draw.
    if (multiple && handle == 0) pass_step->reattach = true;

    VLOG_DEBUG(logger(), "Resizing {} pass to {}x{}", pass.name(), width, height);
    pass.resize(width, height);
    VLOG_DEBUG(logger(), "Attaching {} pass to {} frame buffer", pass.name(),
               handle == 0 ? "default" : "own");
    pass.attach(*frame_buffer);
    frame_buffer->update_draw_buffers();

    // The window has no completeness to check. The first incomplete frame buffer returns a
    // failure, and later steps stay unprepared.
    if (handle != 0) {
      const GLenum status = glCheckNamedFramebufferStatus(handle, GL_FRAMEBUFFER);
      if (status != GL_FRAMEBUFFER_COMPLETE)
        return fail(fmt::format("frame buffer of {} pass (handle = {}) is incomplete ({})",
                                pass.name(), handle, FrameBufferStatus::from_gl(status).message()));
    }
    VLOG_DEBUG(logger(), "Prepared {}", step.text());
  }
  return {};
}

// Nothing is reattached or checked here. This relies on outputs being re-specified in place, so
// attachments made in prepare stay valid.
void RenderPipeline::resize(std::uint32_t width, std::uint32_t height) {
  VLOG_DEBUG(logger(), "Resizing rendering buffers");
  for (auto& step : steps_)
    if (auto* pass_step = std::get_if<PipelineStep::Pass>(&step.step)) pass_step->pass->resize(width, height);
}

void RenderPipeline::draw(Duration elapsed, Duration frame_time) {
  // The window gets a full colour, depth and stencil clear here, so the loop below skips default
  // frame buffers.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // A frame buffer held by several steps is cleared once for each of them.
  for (const auto& step : steps_) {
    const auto* pass_step = std::get_if<PipelineStep::Pass>(&step.step);
    if (!pass_step) continue;
    const auto frame_buffer = pass_step->frame_buffer.read();
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer->handle());
    // The bind comes before the skip. A mask of 0 means there is nothing to clear.
    if (frame_buffer->handle() == 0) continue;
    if (const GLbitfield mask = frame_buffer->clear_mask(); mask != 0) glClear(mask);
  }

  for (auto& step : steps_) {
    if (auto* action_step = std::get_if<PipelineStep::Action>(&step.step)) {
      // An action runs with whichever frame buffer was bound last.
      action_step->action->run();
      continue;
    }
    auto& pass_step = std::get<PipelineStep::Pass>(step.step);
    PipelinePass& pass = *pass_step.pass;
    VLOG_TRACE(logger(), "Drawing {} pass", pass.name());
    const auto frame_buffer = pass_step.frame_buffer.write();
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer->handle());
    // Each default step records its outputs again, replacing what the previous default step
    // attached.
    if (pass_step.reattach) pass.attach(*frame_buffer);

    const auto scene_manager = scene_manager_.write();
    // as_const selects the const overload of current. A missing scene is a fatal stop that names
    // the index and the scene count.
    const Scene* scene = std::as_const(*scene_manager).current();
    if (!scene)
      fatal(fmt::format("no scene at index {} of {} scenes to draw the {} pass with",
                        scene_manager->current_scene, scene_manager->scenes.size(), pass.name()));
    const DrawContext context{
        .scene = *scene,
        .screen_triangle = screen_triangle_,
        .cube = cube_,
        .elapsed = elapsed,
        .frame_time = frame_time,
        .kind = pass.kind(),
    };
    pass.draw(context);
  }
}

}  // namespace veltrane
