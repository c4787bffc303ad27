/*
 * Checks the stars program on a live GL context: its time and aspect uniforms start at zero, an
 * aspect set through the wrapper reads back unchanged while time stays at zero, and the colour
 * drawn at the screen centre is the same for two different aspect ratios.
 */
#include <gtest/gtest.h>

#include "render/stars/stars_shader.hpp"
#include "support/gl_test.hpp"
#include "support/render_target.hpp"

namespace veltrane {
namespace {

using testing::GlTest;

class ShadersTest : public GlTest {};

TEST_F(ShadersTest, StarsProgramStartsAtZeroAndKeepsTheAspectItIsGiven) {
  auto stars = StarsShader::create();
  ASSERT_TRUE(stars.has_value()) << stars.error().report();
  // These are the values cached in the uniform wrappers before anything has been uploaded, and
  // both must be zero.
  EXPECT_EQ(stars->uniforms.time.data.data, 0.0f);
  EXPECT_EQ(stars->uniforms.aspect.data.data, 0.0f);
  stars->program.use();
  stars->uniforms.aspect.set(1.7777778f);
  float aspect = 0, time = -1;
  // Reads the value back from the program itself, so this checks what reached GL rather than the
  // wrapper's cache; the size argument limits the write to one float.
  glGetnUniformfv(stars->program.handle(), stars->uniforms.aspect.data.uniform.location, sizeof aspect,
                  &aspect);
  glGetnUniformfv(stars->program.handle(), stars->uniforms.time.data.uniform.location, sizeof time, &time);
  EXPECT_EQ(aspect, 1.7777778f);
  EXPECT_EQ(time, 0.0f);
}

// The pixel of a 1x1 target lies at the screen centre, whose ray runs straight
// ahead whatever the aspect ratio.
TEST_F(ShadersTest, StarsCentreRayDoesNotDependOnTheAspect) {
  auto stars = StarsShader::create();
  ASSERT_TRUE(stars.has_value()) << stars.error().report();
  ScreenTriangle triangle;
  glDisable(GL_DEPTH_TEST);
  // Each call renders into a fresh 1x1 target and returns its only pixel; time is held at 3, so
  // the aspect is the only input that differs between the two calls.
  auto centre = [&](float aspect) {
    testing::RenderTarget target(1, 1);
    target.bind_and_clear();
    stars->program.use();
    stars->uniforms.aspect.set(aspect);
    stars->uniforms.time.set(3.0f);
    triangle.draw();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target.pixel(0, 0);
  };
  glm::vec4 narrow = centre(1.0f);
  glm::vec4 wide = centre(3.0f);
  EXPECT_EQ(narrow, wide);
  // The pixel must also be opaque and not black, or the equality above would hold even if the draw
  // had written nothing.
  EXPECT_EQ(narrow.a, 1.0f);
  EXPECT_GT(narrow.r + narrow.g + narrow.b, 0.0f);
}

}  // namespace
}  // namespace veltrane
