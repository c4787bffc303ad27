#pragma once

// The interface every render pass implements, what a pass's draw receives, and
// the slots through which passes hand their images to one another.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/duration.hpp"
#include "core/value_text.hpp"
#include "render/render_pass.hpp"

namespace veltrane {

class Scene;
class ScreenTriangle;
class SimpleMesh;
class FrameBuffer;

// Built by the pipeline for one pass's draw and valid only during it. The
// pipeline holds the scene manager and the step's frame buffer exclusively
// meanwhile, so a pass reaches the scene only through this.
struct DrawContext {
  const Scene& scene;
  const ScreenTriangle& screen_triangle;
  const SimpleMesh& cube;
  Duration elapsed;     // since the frame loop began
  Duration frame_time;  // since the previous frame
  RenderPass kind;      // of the drawing pass; scene objects decide by it whether they draw
};

// A pass's read slot: another pass's output, shared. Empty until the assembly
// wires it.
template <class Stored>
struct Input {
  std::shared_ptr<Stored> storage;

  std::string to_string() const {
    return "Input { storage: " + optional_text(storage) + " }";
  }
};

// A pass's write slot. The pass creates the storage in its constructor,
// re-specifies it in place on resize (so attachments stay valid) and attaches
// it; later passes' inputs share it.
template <class Stored>
struct Output {
  std::shared_ptr<Stored> storage;

  std::string to_string() const { return "Output { storage: " + storage->to_string() + " }"; }
};

class PipelinePass {
 public:
  virtual ~PipelinePass() = default;

  // Debug text form: "TypeName { field: value, ... }", fields in declaration
  // order.
  virtual std::string to_string() const = 0;
  // Used in the pipeline's log lines and errors.
  virtual std::string_view name() const = 0;
  // (Re)specifies the pass's outputs for a new size.
  virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
  // Attaches the outputs through the frame buffer's attach operations. Called
  // by the pipeline, which holds the frame buffer exclusively meanwhile.
  virtual void attach(FrameBuffer& frame_buffer) = 0;
  virtual void draw(const DrawContext& context) = 0;
  virtual RenderPass kind() const = 0;
};

}  // namespace veltrane
