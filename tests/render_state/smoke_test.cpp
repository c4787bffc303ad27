/*
 * Checks that the guards set GL state for their scope and restore it once destroyed: inside the
 * block faces cull front and depth testing is off, after it both are back.
 */
#include <gtest/gtest.h>

#include "render_state/cull_face_guard.hpp"
#include "render_state/depth_mask_guard.hpp"
#include "render_state/depth_test_guard.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

using GuardSmoke = testing::GlTest;

TEST_F(GuardSmoke, GuardsRestoreState) {
  // Set first so the checks after the block can tell a restore from a default.
  glCullFace(GL_BACK);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  {
    CullFaceGuard cull(CullFace::Front);
    DepthMaskGuard mask;
    DepthTestGuard test;
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_FRONT);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  }
  GLint mode = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  EXPECT_EQ(mode, GL_BACK);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace
}  // namespace veltrane
