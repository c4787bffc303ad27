#pragma once

// The first pass of a frame: draws the current scene into the G-buffer, six
// colour layers and a depth buffer that the lighting, SSAO, particle and
// volume passes read and the blits copy depth from.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "core/error.hpp"
#include "render/deferred/geometry_shader.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"

namespace veltrane {

class DeferredPbrGeometryPass final : public PipelinePass {
 public:
  // The six layers take consecutive texture units, in field order.
  static Result<std::unique_ptr<DeferredPbrGeometryPass>> create();
  // Releases the layers, then the depth buffer, then the shader.
  ~DeferredPbrGeometryPass() override;

  std::string to_string() const override;
  std::string_view name() const override { return "deferred pbr geometry"; }
  void resize(std::uint32_t width, std::uint32_t height) override;
  // Colour attachment i receives fragment output location i of the geometry
  // program: world position, world normal, albedo, (ao, roughness,
  // metalness), view position, view normal.
  void attach(FrameBuffer& frame_buffer) override;
  void draw(const DrawContext& context) override;
  RenderPass kind() const override { return RenderPass::DeferredPbrGeometryPass; }

  Output<Texture> world_positions;  // full floats: positions far from the origin outgrow half floats
  Output<Texture> view_positions;
  Output<Texture> world_normals;
  Output<Texture> view_normals;
  Output<Texture> albedo;
  Output<Texture> ao_roughness_metalness;
  Output<RenderBuffer> depth;
  DeferredPbrGeometryShader shader;

 private:
  DeferredPbrGeometryPass(std::vector<Texture> layers, RenderBuffer depth, DeferredPbrGeometryShader shader);
};

}  // namespace veltrane
