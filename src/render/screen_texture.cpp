/*
 * Gives full-screen passes their output image. Each texture is made once, re-specified at level 0
 * on every resize, and attached at colour 0.
 */
#include "render/screen_texture.hpp"

#include "buffer/frame_buffer.hpp"

namespace veltrane {

std::shared_ptr<Texture> make_screen_texture() {
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  texture->set_min_filter(GL_NEAREST);
  texture->set_mag_filter(GL_NEAREST);
  texture->set_wrap(GL_CLAMP_TO_EDGE);
  // Limits sampling to level 0, so the texture is usable without mipmaps.
  texture->set_max_level(0);
  return texture;
}

void resize_screen_texture(Texture& texture, GLenum internal_format, GLenum format, std::uint32_t width,
                           std::uint32_t height) {
  // Storage only, with no data. The type is always GL_FLOAT, whatever format is passed.
  texture.allocate_2d(internal_format, static_cast<GLsizei>(width), static_cast<GLsizei>(height), format,
                      GL_FLOAT);
}

void attach_screen_texture(const Texture& texture, FrameBuffer& frame_buffer) {
  frame_buffer.attach(texture, Attachment::Color(0), GL_FRAMEBUFFER);
}

}  // namespace veltrane
