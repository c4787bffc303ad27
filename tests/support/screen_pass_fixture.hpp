#pragma once

// What the full-screen pass tests share: G-buffer-like input textures filled
// from CPU data, an own frame buffer to draw into, and a draw context around
// a scene the test fills in.

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

#include "buffer/frame_buffer.hpp"
#include "buffer/texture.hpp"
#include "mesh/screen_triangle.hpp"
#include "mesh/simple.hpp"
#include "render/pipeline_pass.hpp"
#include "render/render_pass.hpp"
#include "render/screen_texture.hpp"
#include "scene/scene.hpp"
#include "support/gl_test.hpp"

namespace veltrane::testing {

// A GL_RGBA32F texture of width x height texels (row 0 at the bottom), read
// texel by texel like the G-buffer's layers.
inline std::shared_ptr<Texture> make_float_texture(int width, int height, const std::vector<glm::vec4>& texels) {
  auto texture = make_screen_texture();
  texture->upload_2d(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT, texels.data());
  return texture;
}

inline std::shared_ptr<Texture> make_constant_texture(int width, int height, glm::vec4 value) {
  return make_float_texture(width, height, std::vector<glm::vec4>(static_cast<std::size_t>(width * height), value));
}

inline std::vector<glm::vec4> texels_of(const Texture& texture) {
  const auto floats = read_texture_floats(texture.handle(), GL_RGBA, 4);
  std::vector<glm::vec4> texels(floats.size() / 4);
  for (std::size_t i = 0; i < texels.size(); ++i)
    texels[i] = glm::vec4(floats[4 * i], floats[4 * i + 1], floats[4 * i + 2], floats[4 * i + 3]);
  return texels;
}

// Level 0 of the texture has this internal format and size.
inline void expect_storage(const Texture& texture, GLenum internal_format, int width, int height) {
  GLint format = 0, w = 0, h = 0;
  glGetTextureLevelParameteriv(texture.handle(), 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTextureLevelParameteriv(texture.handle(), 0, GL_TEXTURE_WIDTH, &w);
  glGetTextureLevelParameteriv(texture.handle(), 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(format, static_cast<GLint>(internal_format));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
}

class ScreenPassTest : public GlTest {
 protected:
  // The meshes need the context, which GlTest makes.
  void SetUp() override {
    GlTest::SetUp();
    screen_triangle = std::make_unique<ScreenTriangle>();
    cube = std::make_unique<SimpleMesh>(SimpleMesh::cube());
  }

  // An own frame buffer of width x height with `target` at Color(0), bound
  // and cleared to `clear`, with the viewport on it.
  void draw_into(const Texture& target, int width, int height, glm::vec4 clear = glm::vec4(0.0f)) {
    frame_buffer_ = std::make_unique<FrameBuffer>();
    frame_buffer_->attach(target, Attachment::Color(0), GL_FRAMEBUFFER);
    frame_buffer_->update_draw_buffers();
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void draw(PipelinePass& pass) {
    const DrawContext context{scene, *screen_triangle, *cube, Duration{}, Duration{}, pass.kind()};
    pass.draw(context);
  }

  Scene scene;
  std::unique_ptr<ScreenTriangle> screen_triangle;
  std::unique_ptr<SimpleMesh> cube;

 private:
  std::unique_ptr<FrameBuffer> frame_buffer_;
};

}  // namespace veltrane::testing
