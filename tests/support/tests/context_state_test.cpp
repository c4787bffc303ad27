// A GL test puts back the context state it found when it ends, so that a
// test after it starts as it would in a context of its own.

#include "support/context_state.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/application.hpp"
#include "support/gl_test.hpp"

namespace veltrane::testing {
namespace {

// Differs from a new context's state in every value.
ContextState changed_state() {
  return ContextState{
      .clear_color = {0.125f, 0.25f, 0.5f, 0.75f},
      .clear_depth = 0.5,
      .viewport = {1, 2, 3, 4},
      .scissor_box = {5, 6, 7, 8},
      .scissor_test = GL_TRUE,
      .depth_test = GL_TRUE,
      .depth_mask = GL_FALSE,
      .depth_func = GL_GREATER,
      .cull_face = GL_TRUE,
      .cull_face_mode = GL_FRONT,
      .blend = GL_TRUE,
      .blend_func = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE},
      .blend_equation = {GL_MAX, GL_MIN},
      .point_size = 3.0f,
      .pack_alignment = 1,
      .unpack_alignment = 2,
  };
}

class ContextStateOfAGlTest : public GlTest {};

TEST_F(ContextStateOfAGlTest, ReadsWhatWasSet) {
  const ContextState changed = changed_state();
  changed.apply();
  EXPECT_TRUE(ContextState::read() == changed);
}

TEST_F(ContextStateOfAGlTest, IsPutBackWhenTheTestEnds) {
  const ContextState found = ContextState::read();
  ASSERT_FALSE(found == changed_state()) << "a test before this one left its state behind";
  changed_state().apply();
  TearDown();
  EXPECT_TRUE(ContextState::read() == found);
  SetUp();
}

// The state of a window of the program's own that is current at the end is
// that window's: nothing of the test context's is set on it.
TEST_F(ContextStateOfAGlTest, IsNotSetOnAnotherContext) {
  const auto window = Application::create(64, 64);
  const ContextState changed = changed_state();
  changed.apply();
  TearDown();
  EXPECT_TRUE(ContextState::read() == changed);
  SetUp();
}

}  // namespace
}  // namespace veltrane::testing
