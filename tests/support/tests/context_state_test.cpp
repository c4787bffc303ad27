// A GL test puts back the context state it found when it ends, so that a
// test after it starts as it would in a context of its own.

#include "support/context_state.hpp"

#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <ostream>

#include "application/application.hpp"
#include "support/gl_test.hpp"

namespace veltrane::testing {

// A failed comparison shows every value.
void PrintTo(const ContextState& s, std::ostream* out) {
  *out << fmt::format(
      "{{clear colour {}, clear depth {}, viewport {}, scissor {} {}, depth test {} mask {} func {:#x}, "
      "cull {} {:#x}, blend {} func {::#x} equation {::#x}, point size {}, pack {} unpack {}}}",
      s.clear_color, s.clear_depth, s.viewport, s.scissor_box, s.scissor_test, s.depth_test, s.depth_mask,
      s.depth_func, s.cull_face, s.cull_face_mode, s.blend, s.blend_func, s.blend_equation, s.point_size,
      s.pack_alignment, s.unpack_alignment);
}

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
  EXPECT_EQ(ContextState::read(), changed);
}

TEST_F(ContextStateOfAGlTest, IsPutBackWhenTheTestEnds) {
  const ContextState found = ContextState::read();
  ASSERT_FALSE(found == changed_state()) << "a test before this one left its state behind";
  changed_state().apply();
  TearDown();
  EXPECT_EQ(ContextState::read(), found);
  SetUp();
}

// A test that ends with a window of the program's own current gets the test
// context's state put back, and that window keeps its own state and stays
// current.
TEST_F(ContextStateOfAGlTest, IsPutBackWhileAnotherContextIsCurrent) {
  const ContextState found = ContextState::read();
  ASSERT_FALSE(found == changed_state()) << "a test before this one left its state behind";
  changed_state().apply();
  const auto window = Application::create(64, 64);
  ContextState own = changed_state();
  own.clear_color = {0.75f, 0.5f, 0.25f, 0.125f};
  own.apply();
  TearDown();
  ASSERT_EQ(glfwGetCurrentContext(), window.window());
  EXPECT_EQ(ContextState::read(), own);
  glfwMakeContextCurrent(gl_window());
  EXPECT_EQ(ContextState::read(), found);
  SetUp();
}

}  // namespace
}  // namespace veltrane::testing
