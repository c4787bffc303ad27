#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "core/release.hpp"
#include "core/shared.hpp"
#include "particles/system.hpp"
#include "render/pipeline_pass.hpp"

namespace veltrane {

// Draws the particle system into the frame buffer it is registered on, and
// hands the scene's view-projection and the G-buffer's world positions and
// normals to the compute program for the next step's collision test.
class ParticleRenderPass final : public PipelinePass {
 public:
  // The pipeline owns its passes on the heap.
  static Result<std::unique_ptr<ParticleRenderPass>> create(Shared<particles::ParticleSystem> system);

  ParticleRenderPass(const ParticleRenderPass&) = delete;
  ParticleRenderPass& operator=(const ParticleRenderPass&) = delete;
  // Releases, in field order, the inputs' shares, the colour texture's and
  // the system's.
  ~ParticleRenderPass() override { release_in_order(positions, normals, depth, color, system); }

  std::string to_string() const override;
  std::string_view name() const override { return "particle render"; }
  void resize(std::uint32_t width, std::uint32_t height) override;
  void attach(FrameBuffer& frame_buffer) override;
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::ParticleRenderPass; }

  Input<Texture> positions;     // world positions of the G-buffer
  Input<Texture> normals;       // world normals of the G-buffer
  Input<RenderBuffer> depth;    // never filled, never read
  Output<Texture> color;        // sized with the window; the pass draws into its frame buffer
  Shared<particles::ParticleSystem> system;

 private:
  ParticleRenderPass(std::shared_ptr<Texture> color, Shared<particles::ParticleSystem> system)
      : color{std::move(color)}, system(std::move(system)) {}
};

}  // namespace veltrane
