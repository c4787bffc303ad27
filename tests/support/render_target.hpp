/*
 * RenderTarget ties an RGBA32F colour texture and a 24-bit depth render buffer to one frame
 * buffer, so a test binds and clears it, draws, and reads the colour texture back as floats.
 * sample_texture builds on it: it compiles a probe shader for the given sampler type, draws a
 * screen triangle into a target one pixel tall with one column per coordinate, and reads each
 * column back as that coordinate's sampled value.
 */
#pragma once

// A small RGBA32F frame buffer with a depth buffer for rendering tests, and a
// probe that samples a texture at given coordinates through a tiny program.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "buffer/frame_buffer.hpp"
#include "buffer/render_buffer.hpp"
#include "buffer/texture.hpp"
#include "gl/gl.hpp"
#include "mesh/screen_triangle.hpp"
#include "shader/program.hpp"
#include "support/gl_test.hpp"

namespace veltrane::testing {

class RenderTarget {
 public:
  // Nearest filtering on the colour texture means a later sample of it returns stored texel values
  // without blending between neighbours.
  RenderTarget(int width, int height)
      : width_(width), height_(height), color_(TextureTarget::Texture2D) {
    color_.bind();
    color_.set_min_filter(GL_NEAREST);
    color_.set_mag_filter(GL_NEAREST);
    color_.allocate_2d(GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT);
    depth_.storage(GL_DEPTH_COMPONENT24, width, height);
    frame_buffer_.attach(color_, Attachment::Color(0), GL_FRAMEBUFFER);
    frame_buffer_.attach_render_buffer(depth_, Attachment::Depth, GL_FRAMEBUFFER);
    // Called after both attachments so that Color(0) is the buffer the draws write into.
    frame_buffer_.update_draw_buffers();
  }

  // The viewport is set to the target's size here, so call this before drawing; a viewport left at
  // another size would cover other pixels or miss some.
  void bind_and_clear(const glm::vec4& color = glm::vec4(0.0f), float depth = 1.0f) {
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer_.handle());
    glViewport(0, 0, width_, height_);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Rows count from the bottom: with width 4, pixel(1, 2) is element 2 * 4 + 1 = 9. The whole
  // texture is read back for every call.
  glm::vec4 pixel(int x, int y) const { return pixels()[static_cast<std::size_t>(y * width_ + x)]; }

  // Every pixel, rows from the bottom.
  std::vector<glm::vec4> pixels() const {
    std::vector<float> texels = read_texture_floats(color_.handle(), GL_RGBA, 4);
    std::vector<glm::vec4> values;
    // Steps in whole groups of four floats; a trailing partial group would be dropped.
    for (std::size_t at = 0; at + 3 < texels.size(); at += 4)
      values.emplace_back(texels[at], texels[at + 1], texels[at + 2], texels[at + 3]);
    return values;
  }

  FrameBuffer& frame_buffer() { return frame_buffer_; }

 private:
  int width_, height_;
  Texture color_;
  RenderBuffer depth_;
  FrameBuffer frame_buffer_;
};

// The values of `texture` (sampler type "sampler1D", "sampler3D", ...) at each
// coordinate, as the GPU's filtering gives them: one pixel per coordinate.
inline std::vector<glm::vec4> sample_texture(const Texture& texture, std::string_view sampler_type,
                                             const std::vector<glm::vec3>& coordinates) {
  // The swizzle matches the sampler's number of coordinates: sampler1D takes x, sampler2D takes
  // xy, and every other type takes xyz.
  const std::string_view swizzle = sampler_type == "sampler1D"   ? ".x"
                                   : sampler_type == "sampler2D" ? ".xy"
                                                                 : ".xyz";
  const std::string vertex =
      "#version 460 core\nlayout (location = 0) in vec2 position;\n"
      "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
  // Braces are doubled for fmt. A fragment in column x has gl_FragCoord.x = x + 0.5, which int()
  // truncates to x, so column x samples coordinates[x].
  const std::string fragment = fmt::format(
      "#version 460 core\nuniform {} probed;\nuniform vec3 coordinates[{}];\n"
      "layout (location = 0) out vec4 value;\n"
      "void main() {{ value = texture(probed, coordinates[int(gl_FragCoord.x)]{}); }}\n",
      sampler_type, coordinates.size(), swizzle);
  auto program = ShaderProgram::from_vertex_fragment(vertex, fragment);
  // A failed compile is recorded as a test failure with the compiler's report, and the caller gets
  // no values.
  EXPECT_TRUE(program.has_value()) << (program ? "" : program.error().report());
  if (!program) return {};
  // Three coordinates give a 3 x 1 target whose pixels 0, 1 and 2 hold the three samples.
  const int width = static_cast<int>(coordinates.size());
  RenderTarget target(width, 1);
  target.bind_and_clear();
  program->use();
  // The sampler reads whatever is bound at the texture's unit, so the texture must be bound there
  // before the call.
  glUniform1i(glGetUniformLocation(program->handle(), "probed"), static_cast<GLint>(texture.unit()));
  glUniform3fv(glGetUniformLocation(program->handle(), "coordinates"), width, &coordinates[0].x);
  // The depth test is turned off for the draw and put back only if it was on, so the caller's
  // depth state is the same afterwards.
  GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);
  ScreenTriangle triangle;
  triangle.draw();
  if (depth_test) glEnable(GL_DEPTH_TEST);
  // Values are read from the colour texture, so the default frame buffer can be bound again first.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::vector<glm::vec4> values;
  for (int x = 0; x < width; ++x) values.push_back(target.pixel(x, 0));
  return values;
}

}  // namespace veltrane::testing
