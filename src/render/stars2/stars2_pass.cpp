/*
 * Runs the nebula sky pass. create makes the colour texture, the depth buffer and the shader, and
 * draws the layers once. resize sizes both targets to a third of the window, attach binds them to
 * a frame buffer, and draw renders the layers on the box at that reduced viewport and then
 * restores the full viewport. The destructor releases the texture, then the depth buffer, then the
 * shader.
 */
#include "render/stars2/stars2_pass.hpp"

#include <fmt/format.h>

#include "core/release.hpp"
#include "mesh/simple.hpp"
#include "render/color_depth_target.hpp"
#include "render_state/cull_face_guard.hpp"
#include "render_state/depth_mask_guard.hpp"
#include "scene/scene.hpp"

namespace veltrane {

Result<std::unique_ptr<Stars2Pass>> Stars2Pass::create(std::size_t count) {
  auto stars = std::make_shared<Texture>(TextureTarget::Texture2D);
  auto depth = std::make_shared<RenderBuffer>();
  auto shader = VEL_TRY_CTX(Stars2Shader::create(), "failed to create stars2 shader");
  return std::unique_ptr<Stars2Pass>(
      new Stars2Pass(std::move(stars), std::move(depth), generate_nebulas(count), std::move(shader)));
}

Stars2Pass::Stars2Pass(std::shared_ptr<Texture> stars, std::shared_ptr<RenderBuffer> depth,
                       std::array<Nebula, NEBULA_COUNT> nebulas, Stars2Shader shader)
    : stars{std::move(stars)}, depth{std::move(depth)}, nebulas(nebulas), shader(std::move(shader)) {}

Stars2Pass::~Stars2Pass() { release_in_order(stars, depth, shader); }

std::string Stars2Pass::to_string() const {
  std::string layers;
  // Joins the layers' texts with ", ", with no separator before the first.
  for (const Nebula& nebula : nebulas) layers += (layers.empty() ? "" : ", ") + nebula.to_string();
  return fmt::format(
      "Stars2Pass {{ stars: {}, depth: {}, nebulas: [{}], size: ({}, {}), resolution: ({}, {}), "
      "shader: {} }}",
      stars.to_string(), depth.to_string(), layers, size.x, size.y, resolution.x, resolution.y,
      shader.to_string());
}

void Stars2Pass::resize(std::uint32_t width, std::uint32_t height) {
  // The full window size is kept so that draw can restore the viewport.
  resolution = {width, height};
  // A third of an unsigned 32-bit size always fits: the quotient truncates.
  size = {static_cast<std::uint32_t>(width / 3.0), static_cast<std::uint32_t>(height / 3.0)};
  // Both targets get the reduced size: a 1920×1080 window gives 640×360, and 1000×700 gives
  // 333×233.
  allocate_color_depth(*stars.storage, *depth.storage, size.x, size.y);
}

void Stars2Pass::attach(FrameBuffer& frame_buffer) {
  attach_color_depth(frame_buffer, *stars.storage, *depth.storage);
}

void Stars2Pass::draw(const DrawContext& context) {
  // Front faces are culled, which leaves the faces that show from inside the box. The guard holds
  // this state only for the scope of draw.
  const CullFaceGuard cull(CullFace::Front);
  const DepthMaskGuard depth_mask;
  shader.program.use();
  shader.uniforms.model_matrix.set(glm::mat4(1.0f));
  shader.uniforms.view_project_matrix.set(context.scene.view_project_matrix);
  // All NEBULA_COUNT layers are uploaded on every draw, including the zeroed ones, which show
  // nothing because their intensity is 0.
  shader.uniforms.nebulas.data.set(nebulas);
  shader.uniforms.time.set(context.elapsed.as_secs_f32());
  glEnable(GL_BLEND);
  // Colour blends by source alpha. The alpha factors are zero and one, so the alpha already in the
  // target is kept unchanged.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // The target is a third of the window's size, so the viewport must match it while the cube is
  // drawn.
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  context.cube.draw();
  // Sets the viewport back to the full window, so that drawing after this pass is not confined to
  // the reduced area.
  glViewport(0, 0, static_cast<GLsizei>(resolution.x), static_cast<GLsizei>(resolution.y));
  glDisable(GL_BLEND);
}

}  // namespace veltrane
