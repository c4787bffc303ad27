/*
 * Exercises Stars2Pass on a live GL context. Its targets must be sized at a third of the window,
 * and asking for fewer nebula layers must switch the rest off. A draw must upload the layers and
 * the time, change GL state in a fixed order and then restore it. The rendered sky must match a
 * CPU evaluation of the same noise and layering. The render helper sets a camera, resizes the
 * pass, attaches it to a fresh frame buffer, clears it, draws at 12.5 seconds and reads the nebula
 * texture back as RGB floats.
 */
#include "render/stars2/stars2_pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/stars2/nebula_reference.hpp"
#include "support/render_target.hpp"
#include "support/volume_pass_fixture.hpp"

namespace veltrane {
namespace {

class Stars2PassTest : public testing::VolumePassTest {
 protected:
  // On failure this records a non-fatal failure and returns null, so callers check the pointer
  // with ASSERT_TRUE before using it.
  std::unique_ptr<Stars2Pass> make_pass(std::size_t count) {
    auto pass = Stars2Pass::create(count);
    EXPECT_TRUE(pass.has_value()) << pass.error().report();
    return pass ? std::move(*pass) : nullptr;
  }

  // Renders the pass, resized for a window of `window` pixels, into its own
  // frame buffer; returns the nebula texels.
  std::vector<float> render(Stars2Pass& pass, int window) {
    // A camera at the origin looking down -z, well inside the box.
    scene.view_project_matrix = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 5000.0f) *
                                glm::lookAt(glm::vec3(0.0f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    FrameBuffer frame_buffer;
    pass.resize(window, window);
    pass.attach(frame_buffer);
    frame_buffer.update_draw_buffers();
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer.handle());
    // Clearing to opaque black at far depth gives the blend a known destination of zero colour.
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // This viewport matches neither the window nor the pass size, and the check after a draw
    // expects the full window, not this viewport.
    glViewport(3, 4, 5, 6);
    // Twelve seconds plus 500 million nanoseconds is 12.5 s, the time value later read back from
    // the program.
    pass.draw(context(RenderPass::Stars2Pass, Duration{12, 500'000'000}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Reads the nebula colour texture as three floats per texel; a 48-pixel window gives 16 by 16
    // texels.
    return testing::read_texture_floats(pass.stars.storage->handle(), GL_RGB, 3);
  }
};

TEST_F(Stars2PassTest, ResizeRendersAtAThirdOfTheWindow) {
  auto pass = make_pass(5);
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->size, glm::uvec2(0, 0));
  EXPECT_EQ(pass->resolution, glm::uvec2(0, 0));
  struct Case {
    glm::uvec2 window, size;
  };
  // Sizes are the window divided by 3 with the remainder dropped: 1000/3 = 333, 700/3 = 233, and
  // 2x2 gives 0x0. The resolution field keeps the full window.
  for (const Case& c : {Case{{1920, 1080}, {640, 360}}, Case{{1000, 700}, {333, 233}},
                        Case{{2, 2}, {0, 0}}}) {
    pass->resize(c.window.x, c.window.y);
    EXPECT_EQ(pass->size, c.size);
    EXPECT_EQ(pass->resolution, c.window);
    pass->stars.storage->bind();
    GLint format = 0, width = -1, height = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(glm::uvec2(width, height), c.size);
    // The internal format is checked only when the texture has a size.
    if (c.size.x > 0) EXPECT_EQ(format, GL_RGB16F);
    pass->depth.storage->bind();
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(glm::uvec2(width, height), c.size);
  }
}

TEST_F(Stars2PassTest, FewerLayersLeaveTheRestSwitchedOff) {
  auto three = make_pass(3);
  auto five = make_pass(5);
  ASSERT_TRUE(three && five);
  // Comparing through to_string covers every field of each of the first three layers at once.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(three->nebulas[i].to_string(), five->nebulas[i].to_string());
  for (std::size_t i = 3; i < NEBULA_COUNT; ++i) EXPECT_EQ(three->nebulas[i].intensity, 0.0f);
}

TEST_F(Stars2PassTest, DrawUploadsTheLayersAndTimeAndRestoresViewportAndState) {
  auto pass = make_pass(5);
  ASSERT_TRUE(pass);
  auto texels = render(*pass, 48);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // After the draw the viewport is the full window, and back-face culling, depth writes and a
  // disabled blend are back in place.
  EXPECT_EQ(glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]), glm::ivec4(0, 0, 48, 48));
  EXPECT_EQ(get_integer(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_EQ(get_integer(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  const GLuint program = pass->shader.program.handle();
  float value = 0;
  glGetnUniformfv(program, pass->shader.uniforms.time.data.uniform.location, sizeof value, &value);
  EXPECT_FLOAT_EQ(value, 12.5f);
  // Each layer's falloff uniform, read back from the program, must equal the pass's own value for
  // that layer.
  for (std::size_t i = 0; i < NEBULA_COUNT; ++i) {
    glGetnUniformfv(program, pass->shader.uniforms.nebulas.data.items[i].falloff.data.uniform.location,
                    sizeof value, &value);
    EXPECT_EQ(value, pass->nebulas[i].falloff) << i;
  }

  ASSERT_EQ(texels.size(), 16u * 16u * 3u);
  float brightest = 0;
  for (float t : texels) {
    EXPECT_GE(t, 0.0f);
    brightest = std::max(brightest, t);
  }
  // Some texel must be lit, which shows the draw wrote into the texture rather than leaving the
  // black clear.
  EXPECT_GT(brightest, 0.0f);
}

// The state changes of a draw, in order, with the viewport at a third of the
// window during the cube's draw only.
TEST_F(Stars2PassTest, DrawChangesStateInItsFixedOrder) {
  auto pass = make_pass(5);
  ASSERT_TRUE(pass);
  // A 30 by 24 window gives a 10 by 8 pass size, the viewport expected around the cube's draw.
  pass->resize(30, 24);
  testing::GlCallRecorder recorder;
  pass->draw(context(RenderPass::Stars2Pass));
  std::vector<std::string> state;
  for (const auto& call : recorder.calls()) {
    static const std::vector<std::string> watched = {
        "glCullFace", "glDepthMask", "glUseProgram", "glEnable", "glBlendFuncSeparate",
        "glViewport", "glDrawElements", "glDisable"};
    if (std::ranges::find(watched, call.name) == watched.end()) continue;
    std::string text = call.name;
    for (double arg : call.args) text += " " + std::to_string(static_cast<long long>(arg));
    // Program handles differ between runs, so only the call name is kept for glUseProgram.
    if (call.name == "glUseProgram") text = call.name;
    state.push_back(text);
  }
  auto number = [](GLenum value) { return std::to_string(value); };
  // Front faces are culled with depth writes off, then source-alpha blending composites the cube's
  // draw at the reduced viewport. The last three calls undo the blend, depth mask and culling
  // changes in reverse order.
  EXPECT_EQ(state, (std::vector<std::string>{
                       "glCullFace " + number(GL_FRONT),
                       "glDepthMask 0",
                       "glUseProgram",
                       "glEnable " + number(GL_BLEND),
                       "glBlendFuncSeparate " + number(GL_SRC_ALPHA) + " " +
                           number(GL_ONE_MINUS_SRC_ALPHA) + " " + number(GL_ZERO) + " " + number(GL_ONE),
                       "glViewport 0 0 10 8",
                       "glDrawElements " + number(GL_TRIANGLES) + " 36 " + number(GL_UNSIGNED_INT) + " 0",
                       "glViewport 0 0 30 24",
                       "glDisable " + number(GL_BLEND),
                       "glDepthMask 1",
                       "glCullFace " + number(GL_BACK),
                   }));
  // Ten vec3 uploads are two per layer for five layers, which here are colour and offset.
  EXPECT_EQ(recorder.named("glUniform3fv").size(), 10u);
  EXPECT_EQ(recorder.named("glUniform1f").size(), 16u);  // three per layer and the time
}

// A few pixels of the sky against the CPU's evaluation of the same noise,
// warp and layering, with layers whose domains stay near the origin (where
// single precision resolves the noise finely) and one switched off between
// them. The camera looks down -z with a 90 degree field of view, so pixel
// centres look along (x, y, -1) in normalised device units.
TEST_F(Stars2PassTest, SkyIsTheWarpedNoiseOfTheLayersCompositedFrontToBack) {
  auto pass = make_pass(0);
  ASSERT_TRUE(pass);
  // Layers 1 and 4 keep the zero intensity of a pass made with no layers, so a switched-off layer
  // sits between lit ones.
  pass->nebulas[0] = Nebula{{1.0f, 0.3f, 0.1f}, {0.3f, -0.7f, 1.1f}, 0.35f, 1.1f, 1.5f};
  pass->nebulas[2] = Nebula{{0.1f, 0.4f, 1.0f}, {-0.5f, 0.2f, 0.6f}, 0.6f, 1.3f, 1.0f};
  pass->nebulas[3] = Nebula{{0.2f, 1.0f, 0.3f}, {0.9f, 0.4f, -0.3f}, 0.2f, 0.9f, 2.0f};
  const auto texels = render(*pass, 48);
  const int side = 16;
  ASSERT_EQ(texels.size(), std::size_t{side * side * 3});
  for (const glm::ivec2 pixel : {glm::ivec2(2, 3), glm::ivec2(8, 8), glm::ivec2(13, 5), glm::ivec2(4, 12),
                                 glm::ivec2(11, 14)}) {
    // Maps a pixel centre to normalised device coordinates: pixel (8, 8) gives 8.5 / 16 * 2 - 1 =
    // 0.0625 on both axes.
    const glm::dvec2 ndc = (glm::dvec2(pixel) + 0.5) / double(side) * 2.0 - 1.0;
    const glm::dvec3 d = glm::normalize(glm::dvec3(ndc, -1.0));
    // The reference returns colour already weighted by density in rgb and the accumulated alpha in
    // a. The SRC_ALPHA and ONE_MINUS_SRC_ALPHA blend over the black clear then multiplies rgb by
    // that alpha once more.
    const glm::dvec4 c = testing::nebula_reference::sky(d, pass->nebulas, 12.5);
    // Blended by its own alpha over black, stored in half floats.
    const glm::dvec3 expected = glm::dvec3(c) * c.a;
    for (int channel = 0; channel < 3; ++channel) {
      const double got = texels[(pixel.y * side + pixel.x) * 3 + channel];
      // The tolerance is 2e-3 plus 2e-3 of the expected value, to allow for half-float storage;
      // for example, an expected 0.5 allows a difference of 0.003.
      EXPECT_NEAR(got, expected[channel], 2e-3 + 2e-3 * expected[channel])
          << "pixel " << pixel.x << ", " << pixel.y << " channel " << channel;
    }
  }
}

TEST_F(Stars2PassTest, LayersSwitchedOffLeaveTheSkyBlack) {
  auto pass = make_pass(0);
  ASSERT_TRUE(pass);
  auto texels = render(*pass, 24);
  // With every layer's intensity at zero, nothing is composited and every channel stays at the
  // cleared black.
  for (float t : texels) ASSERT_EQ(t, 0.0f);
}

}  // namespace
}  // namespace veltrane
