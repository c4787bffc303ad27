/*
 * Checks the render-state guards: CullFaceGuard, DepthMaskGuard and DepthTestGuard each change
 * their GL state on construction only when it differs from what is wanted, and put the old state
 * back on destruction or release. A GlCallRecorder captures the GL calls, and changes() reduces
 * them to the state-changing ones as text, so each test compares exactly which calls were made.
 * Other tests cover an unsupported cull mode stopping fatally, guards of one scope releasing in
 * reverse order, and a moved guard restoring only once.
 */
#include <gtest/gtest.h>

#include "core/fatal.hpp"
#include "render_state/cull_face_guard.hpp"
#include "render_state/depth_mask_guard.hpp"
#include "render_state/depth_test_guard.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

using testing::GlCall;
using testing::GlCallRecorder;

// The state-changing calls a guard made, as "name(arg, ...)".
std::vector<std::string> changes(const GlCallRecorder& recorder) {
  std::vector<std::string> out;
  for (const auto& call : recorder.calls()) {
    // Guards query the current state before deciding, so queries are dropped and only the calls
    // that change state remain.
    if (call.name.starts_with("glGet") || call.name == "glIsEnabled") continue;
    std::string text = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i)
      text += (i ? ", " : "") + std::to_string(static_cast<long long>(call.args[i]));
    out.push_back(text + ")");
  }
  return out;
}

GLint cull_face_mode() {
  GLint mode = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  return mode;
}

const std::string FRONT = std::to_string(GL_FRONT);
const std::string BACK = std::to_string(GL_BACK);

// The mode set before the guard, the mode the guard wants, and the exact state-changing calls
// expected when it is created and when it is released.
struct CullCase {
  GLenum before;
  CullFace wanted;
  std::vector<std::string> at_creation, at_release;
};

class CullFaceGuardTest : public testing::GlTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(CullFaceGuardTest, ChangesOnlyADifferentModeAndRestoresIt) {
  const auto& c = GetParam();
  glCullFace(c.before);
  glEnable(GL_CULL_FACE);
  GlCallRecorder recorder;
  // Held in an optional so the guard can be destroyed at a chosen point by reset(), with the
  // recorder cleared between creation and release.
  std::optional<CullFaceGuard> guard(std::in_place, c.wanted);
  EXPECT_EQ(changes(recorder), c.at_creation);
  EXPECT_EQ(cull_face_mode(), static_cast<GLint>(c.wanted));
  recorder.clear();
  guard.reset();
  EXPECT_EQ(changes(recorder), c.at_release);
  EXPECT_EQ(cull_face_mode(), static_cast<GLint>(c.before));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "face culling itself is left alone";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CullFaceGuardTest,
    ::testing::Values(CullCase{GL_FRONT, CullFace::Front, {}, {}}, CullCase{GL_BACK, CullFace::Back, {}, {}},
                      CullCase{GL_BACK, CullFace::Front, {"glCullFace(" + FRONT + ")"}, {"glCullFace(" + BACK + ")"}},
                      CullCase{GL_FRONT, CullFace::Back, {"glCullFace(" + BACK + ")"}, {"glCullFace(" + FRONT + ")"}}),
    [](const auto& info) {
      return std::string(info.param.before == GL_FRONT ? "front" : "back") + "_culled_wants_" +
             (info.param.wanted == CullFace::Front ? "front" : "back");
    });

class GuardTest : public testing::GlTest {
 protected:
  void TearDown() override {
    // Puts back the GL defaults (cull back, depth writes on, depth test off) so the next test
    // starts as a fresh context does.
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    GlTest::TearDown();
  }
};

TEST_F(GuardTest, CullFaceModeOtherThanFrontOrBackIsAFatalStop) {
  glCullFace(GL_FRONT_AND_BACK);
  GlCallRecorder recorder;
  try {
    // The constructor throws before making any change, which the empty list of changes after the
    // catch confirms.
    CullFaceGuard guard(CullFace::Back);
    FAIL() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_NE(stop.message()->find("408"), std::string::npos) << *stop.message();
  }
  EXPECT_TRUE(changes(recorder).empty());
}

TEST_F(GuardTest, DepthMaskGuardTurnsWritesOffOnlyWhenOn) {
  const std::string off = "glDepthMask(0)", on = "glDepthMask(1)";
  glDepthMask(GL_TRUE);
  GlCallRecorder recorder;
  {
    DepthMaskGuard guard;
    EXPECT_EQ(changes(recorder), std::vector<std::string>{off});
    EXPECT_EQ(guard.previous(), true);
  }
  EXPECT_EQ(changes(recorder), (std::vector<std::string>{off, on}));

  glDepthMask(GL_FALSE);
  recorder.clear();
  { DepthMaskGuard guard; }
  EXPECT_TRUE(changes(recorder).empty());
}

TEST_F(GuardTest, DepthTestGuardTurnsTheTestOffOnlyWhenOn) {
  const std::string disable = "glDisable(" + std::to_string(GL_DEPTH_TEST) + ")";
  const std::string enable = "glEnable(" + std::to_string(GL_DEPTH_TEST) + ")";
  glEnable(GL_DEPTH_TEST);
  GlCallRecorder recorder;
  {
    DepthTestGuard guard;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  }
  EXPECT_EQ(changes(recorder), (std::vector<std::string>{disable, enable}));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  glDisable(GL_DEPTH_TEST);
  recorder.clear();
  { DepthTestGuard guard; }
  EXPECT_TRUE(changes(recorder).empty());
}

TEST_F(GuardTest, GuardsOfOneScopeReleaseInReverseOrder) {
  glCullFace(GL_BACK);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  GlCallRecorder recorder;
  {
    CullFaceGuard cull(CullFace::Front);
    DepthMaskGuard mask;
    DepthTestGuard test;
    // Clears the calls made during construction, so only the releases are compared: depth test,
    // then depth mask, then cull mode, the reverse of construction.
    recorder.clear();
  }
  EXPECT_EQ(changes(recorder),
            (std::vector<std::string>{"glEnable(" + std::to_string(GL_DEPTH_TEST) + ")", "glDepthMask(1)",
                                      "glCullFace(" + BACK + ")"}));
}

TEST_F(GuardTest, ReleaseRestoresOnce) {
  glCullFace(GL_BACK);
  GlCallRecorder recorder;
  {
    CullFaceGuard guard(CullFace::Front);
    CullFaceGuard moved(std::move(guard));
    recorder.clear();
    // The moved-to guard owns the restore; release() performs it at once and empties previous(),
    // so its destructor does nothing.
    moved.release();
    EXPECT_EQ(changes(recorder), std::vector<std::string>{"glCullFace(" + BACK + ")"});
    EXPECT_EQ(moved.previous(), std::nullopt);
  }
  EXPECT_EQ(changes(recorder).size(), 1u) << "neither the moved-from nor the released guard restores again";
}

TEST(CullFace, Names) {
  EXPECT_EQ(to_string(CullFace::Front), "Front");
  EXPECT_EQ(to_string(CullFace::Back), "Back");
}

}  // namespace
}  // namespace veltrane
