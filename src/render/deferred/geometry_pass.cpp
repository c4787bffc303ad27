/*
 * Builds and runs the G-buffer pass from two tables of member pointers. LAYER_FORMATS lists the
 * six texture fields in declaration order with their internal formats; the constructor uses it to
 * hand out the created textures and resize to give them storage. ATTACHMENT_ORDER gives each
 * field's colour attachment index for attach. The images get storage only in resize, so a resize
 * must come before the first draw.
 */
#include "render/deferred/geometry_pass.hpp"

#include <fmt/format.h>

#include "buffer/frame_buffer.hpp"
#include "core/release.hpp"
#include "gl/gl.hpp"
#include "scene/scene.hpp"

namespace veltrane {
namespace {

using Layer = Output<Texture> DeferredPbrGeometryPass::*;

// In field order, which is also the order of the texture units.
struct LayerFormat {
  // A pointer to the Output<Texture> member holding this layer, applied as this->*layer.
  Layer layer;
  // Passed to allocate_2d on every resize.
  GLenum internal_format;
};
constexpr LayerFormat LAYER_FORMATS[] = {
    {&DeferredPbrGeometryPass::world_positions, GL_RGBA32F},
    {&DeferredPbrGeometryPass::view_positions, GL_RGBA16F},
    {&DeferredPbrGeometryPass::world_normals, GL_RGBA16F},
    {&DeferredPbrGeometryPass::view_normals, GL_RGBA16F},
    {&DeferredPbrGeometryPass::albedo, GL_RGBA16F},
    {&DeferredPbrGeometryPass::ao_roughness_metalness, GL_RGBA16F},
};
constexpr std::size_t LAYER_COUNT = std::size(LAYER_FORMATS);

// The colour attachment of each layer is the location of the fragment output
// that writes it.
constexpr Layer ATTACHMENT_ORDER[] = {
    &DeferredPbrGeometryPass::world_positions, &DeferredPbrGeometryPass::world_normals,
    &DeferredPbrGeometryPass::albedo,          &DeferredPbrGeometryPass::ao_roughness_metalness,
    &DeferredPbrGeometryPass::view_positions,  &DeferredPbrGeometryPass::view_normals,
};
// Only the lengths are checked: each layer must appear exactly once in both tables, or one texture
// gets two attachments and another none.
static_assert(std::size(ATTACHMENT_ORDER) == LAYER_COUNT);

}  // namespace

Result<std::unique_ptr<DeferredPbrGeometryPass>> DeferredPbrGeometryPass::create() {
  // Each layer is bound before its parameters are set; nearest filtering, clamping and a max level
  // of 0 make sampling read exact texels from level 0 only, so no mipmaps are needed.
  auto layers = Texture::new_many(LAYER_COUNT, TextureTarget::Texture2D);
  for (Texture& layer : layers) {
    layer.bind();
    layer.set_min_filter(GL_NEAREST);
    layer.set_mag_filter(GL_NEAREST);
    layer.set_wrap(GL_CLAMP_TO_EDGE);
    layer.set_max_level(0);
  }
  // Created without storage; resize gives it GL_DEPTH_COMPONENT storage.
  RenderBuffer depth;
  auto shader = VEL_TRY_CTX(DeferredPbrGeometryShader::create(), "failed to setup deferred pbr geometry shader");
  return std::unique_ptr<DeferredPbrGeometryPass>(
      new DeferredPbrGeometryPass(std::move(layers), std::move(depth), std::move(shader)));
}

DeferredPbrGeometryPass::DeferredPbrGeometryPass(std::vector<Texture> layers, RenderBuffer depth,
                                                 DeferredPbrGeometryShader shader)
    : depth{std::make_shared<RenderBuffer>(std::move(depth))}, shader(std::move(shader)) {
  // layers[i] goes to LAYER_FORMATS[i].layer, so textures are assigned in field order; layers
  // holds LAYER_COUNT entries because create asks new_many for that many.
  for (std::size_t i = 0; i < LAYER_COUNT; ++i)
    (this->*LAYER_FORMATS[i].layer).storage = std::make_shared<Texture>(std::move(layers[i]));
}

DeferredPbrGeometryPass::~DeferredPbrGeometryPass() {
  release_in_order(world_positions, view_positions, world_normals, view_normals, albedo, ao_roughness_metalness,
                   depth, shader);
}

std::string DeferredPbrGeometryPass::to_string() const {
  return fmt::format(
      "DeferredPbrGeometryPass {{ world_positions: {}, view_positions: {}, world_normals: {}, "
      "view_normals: {}, albedo: {}, ao_roughness_metalness: {}, depth: {}, shader: {} }}",
      world_positions.to_string(), view_positions.to_string(), world_normals.to_string(),
      view_normals.to_string(), albedo.to_string(), ao_roughness_metalness.to_string(), depth.to_string(),
      shader.to_string());
}

void DeferredPbrGeometryPass::resize(std::uint32_t width, std::uint32_t height) {
  const auto w = static_cast<GLsizei>(width);
  const auto h = static_cast<GLsizei>(height);
  // GL_RGBA and GL_FLOAT describe the pixel transfer only; each layer's stored format comes from
  // its table entry, e.g. GL_RGBA32F for world_positions.
  for (const auto& format : LAYER_FORMATS)
    (this->*format.layer).storage->allocate_2d(format.internal_format, w, h, GL_RGBA, GL_FLOAT);
  depth.storage->storage(GL_DEPTH_COMPONENT, w, h);
}

void DeferredPbrGeometryPass::attach(FrameBuffer& frame_buffer) {
  // Attachment i takes ATTACHMENT_ORDER[i], not field order: view_positions, the second field,
  // becomes Color(4).
  for (std::size_t i = 0; i < LAYER_COUNT; ++i)
    frame_buffer.attach(*(this->*ATTACHMENT_ORDER[i]).storage, Attachment::Color(i), GL_FRAMEBUFFER);
  frame_buffer.attach_render_buffer(*depth.storage, Attachment::Depth, GL_FRAMEBUFFER);
}

void DeferredPbrGeometryPass::draw(const DrawContext& context) {
  // The scene uploads its matrices and materials through this shader, so the program is made
  // current before the scene draws.
  shader.program.use();
  context.scene.draw(shader, context);
}

}  // namespace veltrane
