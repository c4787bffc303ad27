#pragma once

// The ordered steps that draw one frame: each pass with the frame buffer it
// draws into, shared with whoever registered it so that blits and later passes
// can read from it or write into it.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "buffer/frame_buffer.hpp"
#include "core/duration.hpp"
#include "core/error.hpp"
#include "core/release.hpp"
#include "core/shared.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/pipeline_pass.hpp"

namespace veltrane {

class SceneManager;

// A named routine run in its turn among the passes.
class PipelineAction {
 public:
  virtual ~PipelineAction() = default;
  virtual std::string_view name() const = 0;
  virtual void run() = 0;
};

struct PipelineStep {
  struct Pass {
    Pass(std::unique_ptr<PipelinePass> pass, Shared<FrameBuffer> frame_buffer)
        : pass(std::move(pass)), frame_buffer(std::move(frame_buffer)) {}
    Pass(Pass&&) = default;
    Pass& operator=(Pass&&) = default;
    // The pass may still use the frame buffer while it goes.
    ~Pass() { release_in_order(pass, frame_buffer); }

    bool reattach = false;  // set by prepare only
    std::unique_ptr<PipelinePass> pass;
    Shared<FrameBuffer> frame_buffer;
  };
  struct Action {
    std::unique_ptr<PipelineAction> action;
  };

  std::variant<Pass, Action> step;

  // "{name} pass" or "{name} action".
  std::string text() const;
};

class RenderPipeline {
 public:
  // Creates the screen triangle, then the cube.
  explicit RenderPipeline(Shared<SceneManager> scene_manager);
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;
  // Releases the steps in draw order, then the screen triangle, the cube and
  // the scene manager.
  ~RenderPipeline();

  // Registers the pass on a new frame buffer object of its own.
  Shared<FrameBuffer> add_pass(std::unique_ptr<PipelinePass> pass);
  // Registers the pass on a new stand-in for the default frame buffer.
  Shared<FrameBuffer> add_default_pass(std::unique_ptr<PipelinePass> pass);
  // Registers the pass on a frame buffer made earlier; returns it.
  Shared<FrameBuffer> add_pass_with_frame_buffer(std::unique_ptr<PipelinePass> pass,
                                                 Shared<FrameBuffer> frame_buffer);
  void register_step(PipelineStep step);

  // Sizes and attaches every pass and checks every own frame buffer for
  // completeness; stops at the first incomplete one.
  Result<> prepare(std::uint32_t width, std::uint32_t height);
  void resize(std::uint32_t width, std::uint32_t height);
  // Clears every frame buffer, then draws the steps in registration order.
  void draw(Duration elapsed, Duration frame_time);

  const std::deque<PipelineStep>& steps() const { return steps_; }

 private:
  Shared<SceneManager> scene_manager_;
  ScreenTriangle screen_triangle_;
  SimpleMesh cube_;
  std::deque<PipelineStep> steps_;
};

}  // namespace veltrane
