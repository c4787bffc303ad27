#pragma once

// The nebula sky: five layers of drifting procedural nebulae on the inside of
// a large box around the origin, rendered at a third of the window's size
// into the pass's own frame buffer, whose depth first receives the scene's,
// so the costly noise runs only where no geometry is in front.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "render/stars2/nebula.hpp"
#include "render/stars2/nebula_generator.hpp"
#include "render/stars2/stars2_shader.hpp"

namespace veltrane {

class Stars2Pass final : public PipelinePass {
 public:
  // Draws the first `count` layers from the fixed seed; the others stay zero
  // (switched off).
  static Result<std::unique_ptr<Stars2Pass>> create(std::size_t count);
  ~Stars2Pass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "stars2"; }
  // `size` becomes a third of the window size (rounded down), `resolution`
  // the window size.
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  // Renders at `size` and sets the viewport back to `resolution`.
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::Stars2Pass; }

  Output<Texture> stars;  // GL_RGB16F, read only through blits
  Output<RenderBuffer> depth;
  std::array<Nebula, NEBULA_COUNT> nebulas;
  glm::uvec2 size{0, 0};
  glm::uvec2 resolution{0, 0};
  Stars2Shader shader;

 private:
  Stars2Pass(std::shared_ptr<Texture> stars, std::shared_ptr<RenderBuffer> depth,
             std::array<Nebula, NEBULA_COUNT> nebulas, Stars2Shader shader);
};

}  // namespace veltrane
