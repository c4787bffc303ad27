/*
 * Checks the SSAO blur pass on a GL context by drawing it into frame buffers the fixture owns.
 * make_pass creates a pass for one axis, hands it an input texture as its occlusion and sizes its
 * output. bind_output attaches that output to a new frame buffer and sets the viewport, and run
 * adds the draw. Chaining a horizontal pass into a vertical one through the first's blurred
 * texture gives the full blur. The tests read results back and compare them with sums of the five
 * weights, and they also check the GL calls of a draw and of the release.
 */
#include "render/ssao/blur_pass.hpp"

#include <gtest/gtest.h>

#include <array>
#include <list>

#include "support/screen_pass_fixture.hpp"

namespace veltrane::testing {
namespace {

// The centre weight, then the weights for offsets 1 to 4; each offset is taken on both sides, nine
// taps in all.
constexpr std::array<float, 5> WEIGHTS = {0.19859610213125314f, 0.17571363439579307f, 0.12170274650962626f,
                                          0.06598396774984912f, 0.028001560233780885f};
// Half-float spacing just below 1, the precision of the R16F result.
constexpr float HALF_STEP = 0x1p-11f;

class SsaoBlurPassTest : public ScreenPassTest {
 protected:
  std::unique_ptr<SsaoBlurPass> make_pass(bool is_horizontal, std::shared_ptr<Texture> input, int size) {
    auto pass = SsaoBlurPass::create(is_horizontal);
    // EXPECT, not ASSERT, because a helper that returns a value cannot use ASSERT; the error
    // report is printed when create failed.
    EXPECT_TRUE(pass.has_value()) << (pass ? "" : pass.error().report());
    (*pass)->occlusion.storage = std::move(input);
    (*pass)->resize(size, size);
    return std::move(*pass);
  }

  // Draws the pass into its own output, as the pipeline does.
  void run(SsaoBlurPass& pass, int size) {
    bind_output(pass, size);
    draw(pass);
  }

  void bind_output(SsaoBlurPass& pass, int size) {
    frame_buffers_.emplace_back();
    pass.attach(frame_buffers_.back());
    // The draw buffers are updated after attaching, so the draw writes into the attached output.
    frame_buffers_.back().update_draw_buffers();
    glViewport(0, 0, size, size);
  }

 private:
  // A list keeps earlier frame buffers at fixed addresses and alive until the fixture ends as more
  // are added.
  std::list<FrameBuffer> frame_buffers_;
};

TEST_F(SsaoBlurPassTest, ConstantOneLosesTheWeightDeficitPerAxis) {
  // Nine taps of 1 sum to the centre weight plus twice the other four: 0.19860 + 2 × 0.39140 =
  // 0.98140, the value the horizontal output holds everywhere.
  constexpr int size = 16;
  auto horizontal = make_pass(true, make_constant_texture(size, size, glm::vec4(1.0f)), size);
  // The vertical pass samples the horizontal pass's output, so the second run blurs the first
  // result.
  auto vertical = make_pass(false, horizontal->blurred.storage, size);
  run(*horizontal, size);
  run(*vertical, size);

  // Taps beyond the border repeat the edge texel, so the edges lose nothing
  // more than the middle.
  for (float value : read_texture_floats(horizontal->blurred.storage->handle(), GL_RED, 1))
    ASSERT_NEAR(value, 0.9813999f, HALF_STEP);
  // The vertical pass loses the same share again: 0.9814 × 0.9814 ≈ 0.96315, allowing two
  // half-float roundings.
  for (float value : read_texture_floats(vertical->blurred.storage->handle(), GL_RED, 1))
    ASSERT_NEAR(value, 0.96315f, 2 * HALF_STEP);
}

class SsaoBlurAxisTest : public SsaoBlurPassTest, public ::testing::WithParamInterface<bool> {};

// A single lit texel spreads into the nine weights along the pass's axis only;
// the green and blue channels of the input are not kept.
TEST_P(SsaoBlurAxisTest, SpreadsOneTexelAlongItsAxis) {
  const bool is_horizontal = GetParam();
  constexpr int size = 17, centre = 8;
  std::vector<glm::vec4> texels(size * size, glm::vec4(0.0f));
  // Only the centre texel is lit; its green and blue of 0.5 must not reach the output.
  texels[centre * size + centre] = glm::vec4(1.0f, 0.5f, 0.5f, 1.0f);
  auto pass = make_pass(is_horizontal, make_float_texture(size, size, texels), size);
  run(*pass, size);

  const auto result = read_texture_floats(pass->blurred.storage->handle(), GL_RGBA, 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // along is the offset on the pass's axis, across the offset on the other.
      const int along = is_horizontal ? x - centre : y - centre;
      const int across = is_horizontal ? y - centre : x - centre;
      // For example, horizontal at x = 10, y = 8: along is 2 and across 0, giving WEIGHTS[2]; at x
      // = 8, y = 9 across is 1 and the value is 0.
      const float expected = (across == 0 && std::abs(along) <= 4) ? WEIGHTS[std::abs(along)] : 0.0f;
      const std::size_t i = 4 * static_cast<std::size_t>(y * size + x);
      ASSERT_NEAR(result[i], expected, 2e-4f) << "at " << x << ", " << y;
      ASSERT_EQ(result[i + 1], 0.0f);
      ASSERT_EQ(result[i + 2], 0.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Axes, SsaoBlurAxisTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Horizontal" : "Vertical"; });

TEST_F(SsaoBlurPassTest, OutputIsSingleChannelHalfFloatOfTheGivenSize) {
  // No input texture is needed just to size the output.
  auto pass = make_pass(true, nullptr, 8);
  pass->resize(12, 5);
  expect_storage(*pass->blurred.storage, GL_R16F, 12, 5);
  EXPECT_EQ(pass->name(), "ssao blur");
  EXPECT_EQ(pass->kind(), RenderPass::SsaoBlurPass);
}

TEST_F(SsaoBlurPassTest, DrawUploadsAxisAndSamplerThenDrawsTheTriangle) {
  auto input = make_constant_texture(4, 4, glm::vec4(1.0f));
  auto pass = make_pass(false, input, 4);
  bind_output(*pass, 4);
  GlCallRecorder recorder;
  draw(*pass);
  // One program use, two integer uniforms (the axis flag, then the sampler unit), then the
  // triangle drawn by index.
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"glUseProgram", "glUniform1i", "glUniform1i", "glBindVertexArray",
                                      "glDrawElements"}));
  const auto uniforms = recorder.named("glUniform1i");
  EXPECT_EQ(uniforms.at(0).args.at(1), 0.0);  // isHorizontal false
  EXPECT_EQ(uniforms.at(1).args.at(1), static_cast<double>(input->unit()));
}

// The program goes before the texture its sampler still holds, and the
// pass's own image before the program.
TEST_F(SsaoBlurPassTest, ReleaseDeletesImageThenProgramThenTheSampledTexture) {
  // run leaves its frame buffer in the fixture's list, so the reset below deletes only the pass's
  // textures and program.
  auto pass = make_pass(true, make_constant_texture(4, 4, glm::vec4(1.0f)), 4);
  run(*pass, 4);
  const GLuint image = pass->blurred.storage->handle();
  const GLuint input = pass->occlusion.storage->handle();
  GlCallRecorder recorder;
  // The input texture was moved into the pass, which holds its only share, so this reset deletes
  // it too.
  pass.reset();
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glDeleteTextures", "glDeleteProgram", "glDeleteTextures"}));
  EXPECT_FALSE(glIsTexture(image));
  EXPECT_FALSE(glIsTexture(input));
}

}  // namespace
}  // namespace veltrane::testing
