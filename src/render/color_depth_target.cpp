/*
 * Builds, sizes and attaches the colour texture and depth render buffer of passes that draw with
 * their own depth: the texture is made once, then allocate_color_depth gives both images storage
 * and attach_color_depth puts them on a frame buffer.
 */
#include "render/color_depth_target.hpp"

namespace veltrane {

std::shared_ptr<Texture> make_linear_color_texture() {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  texture->set_min_filter(GL_LINEAR);
  texture->set_mag_filter(GL_LINEAR);
  return texture;
}

void allocate_color_depth(Texture& color, RenderBuffer& depth, std::uint32_t width,
                          std::uint32_t height) {
  const auto w = static_cast<GLsizei>(width);
  const auto h = static_cast<GLsizei>(height);
  color.bind();
  color.allocate_2d(GL_RGB16F, w, h, GL_RGB, GL_FLOAT);
  depth.bind();
  depth.storage(GL_DEPTH_COMPONENT, w, h);
}

void attach_color_depth(FrameBuffer& frame_buffer, const Texture& color, const RenderBuffer& depth) {
  frame_buffer.attach(color, Attachment::Color(0), GL_FRAMEBUFFER);
  frame_buffer.attach_render_buffer(depth, Attachment::Depth, GL_FRAMEBUFFER);
}

}  // namespace veltrane
