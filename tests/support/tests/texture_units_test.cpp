// The tests give back the texture units of the textures they made once those
// are gone, and only then: no unit is ever held by two live textures.

#include "support/texture_units.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "buffer/texture.hpp"
#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"

namespace veltrane::testing {
namespace {

std::uint64_t context_units() {
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  return static_cast<std::uint64_t>(units);
}

class TextureUnitsGivenBack : public GlTest {};

TEST_F(TextureUnitsGivenBack, WhenEveryTextureOfTheScopeIsGone) {
  const auto before = NEXT_TEXTURE_UNIT.load();
  {
    const TextureUnitScope scope;
    const Texture one(TextureTarget::Texture2D);
    const auto many = Texture::new_many(3, TextureTarget::Texture3D);
    EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before + 4);
  }
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before);
  const Texture next(TextureTarget::Texture2D);
  EXPECT_EQ(next.unit(), before) << "the first unit of the scope is handed out again";
}

TEST_F(TextureUnitsGivenBack, NotWhileATextureOfTheScopeLives) {
  std::optional<Texture> kept;
  {
    const TextureUnitScope scope;
    const Texture gone(TextureTarget::Texture2D);
    kept.emplace(TextureTarget::Texture2D);
  }
  const Texture next(TextureTarget::Texture2D);
  EXPECT_GT(next.unit(), kept->unit());
}

// A texture moved out of the scope is still the texture made in it.
TEST_F(TextureUnitsGivenBack, NotWhileATextureMovedOutOfTheScopeLives) {
  std::vector<Texture> kept;
  {
    const TextureUnitScope scope;
    kept = Texture::new_many(2, TextureTarget::Texture2D);
    Texture moved = std::move(kept.back());
    kept.pop_back();
    kept.push_back(std::move(moved));
  }
  const Texture next(TextureTarget::Texture2D);
  EXPECT_GT(next.unit(), kept.back().unit());
}

// Moving the counter on purpose, here to past the last unit with a take the
// program refuses, is given back like any other take.
TEST_F(TextureUnitsGivenBack, ARefusedTakePastTheLastUnit) {
  const auto before = NEXT_TEXTURE_UNIT.load();
  ASSERT_LT(before, context_units());
  {
    const TextureUnitScope scope;
    const auto all = Texture::new_many(context_units() - before, TextureTarget::Texture2D);
    EXPECT_NE(fatal_message([] { Texture one_more(TextureTarget::Texture2D); }), "");
    EXPECT_GT(NEXT_TEXTURE_UNIT.load(), context_units());
  }
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before);
}

// An inner scope gives back down to its own beginning, above every texture
// of the scopes around it.
TEST_F(TextureUnitsGivenBack, AnInnerScopeKeepsTheOuterTexturesUnits) {
  const auto before = NEXT_TEXTURE_UNIT.load();
  {
    const TextureUnitScope outer;
    const Texture suite_wide(TextureTarget::Texture2D);
    {
      const TextureUnitScope inner;
      const Texture own(TextureTarget::Texture2D);
      EXPECT_EQ(own.unit(), suite_wide.unit() + 1);
    }
    const Texture next(TextureTarget::Texture2D);
    EXPECT_EQ(next.unit(), suite_wide.unit() + 1);
  }
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before);
}

// Textures the tests make by hand count too: a name made and not deleted
// keeps the scope's units.
TEST_F(TextureUnitsGivenBack, CountsTexturesMadeByHand) {
  const auto before = NEXT_TEXTURE_UNIT.load();
  GLuint created[2] = {};
  {
    const TextureUnitScope scope;
    const Texture texture(TextureTarget::Texture2D);
    glCreateTextures(GL_TEXTURE_2D, 2, created);
    GLuint generated = 0;
    glGenTextures(1, &generated);
    glDeleteTextures(1, &generated);
    glDeleteTextures(1, &created[0]);
    EXPECT_EQ(scope.live_textures(), 2u) << "the Texture and the second name made by glCreateTextures";
  }
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before + 1);
  glDeleteTextures(1, &created[1]);
}

// A name made again under a key still noted (a new window at the address of
// one whose textures were never deleted) counts twice, so one deletion does
// not give the units back.
TEST_F(TextureUnitsGivenBack, NotWhenANameMadeTwiceIsDeletedOnce) {
  const int window = 0;  // its address stands for a context
  const GLuint name = 7;
  const auto before = NEXT_TEXTURE_UNIT.load();
  {
    const TextureUnitScope scope;
    { const Texture gone(TextureTarget::Texture2D); }
    textures_made(&window, &name, 1);
    textures_made(&window, &name, 1);
    textures_deleted(&window, &name, 1);
    EXPECT_EQ(scope.live_textures(), 1u);
  }
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before + 1);
  textures_deleted(&window, &name, 1);
}

// The test programs' listener: a test's textures are gone once the test has
// ended, a suite-wide fixture's once the suite has.
TEST_F(TextureUnitsGivenBack, ByTheListenerAfterATestAndAfterASuite) {
  const auto& unit_test = *::testing::UnitTest::GetInstance();
  const std::unique_ptr<::testing::TestEventListener> listener(texture_units_given_back());
  const auto before = NEXT_TEXTURE_UNIT.load();
  listener->OnTestSuiteStart(*unit_test.current_test_suite());
  std::optional<Texture> suite_wide(std::in_place, TextureTarget::Texture2D);
  listener->OnTestStart(*unit_test.current_test_info());
  std::optional<Texture> own(std::in_place, TextureTarget::Texture2D);
  own.reset();
  listener->OnTestEnd(*unit_test.current_test_info());
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), suite_wide->unit() + 1);
  suite_wide.reset();
  listener->OnTestSuiteEnd(*unit_test.current_test_suite());
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), before);
}

// A suite-wide fixture's texture keeps its unit through the suite's tests,
// whose own textures never take it.
class SuiteWideTexture : public GlTest {
 protected:
  static void SetUpTestSuite() {
    glfwMakeContextCurrent(gl_window());
    texture = new Texture(TextureTarget::Texture2D);
  }
  static void TearDownTestSuite() {
    delete texture;
    texture = nullptr;
  }
  static Texture* texture;

  void expect_a_unit_of_its_own() const {
    const Texture own(TextureTarget::Texture2D);
    EXPECT_EQ(own.unit(), texture->unit() + 1);
  }
};
Texture* SuiteWideTexture::texture = nullptr;

TEST_F(SuiteWideTexture, KeepsItsUnitInTheFirstTest) { expect_a_unit_of_its_own(); }
TEST_F(SuiteWideTexture, KeepsItsUnitInTheSecondTest) { expect_a_unit_of_its_own(); }

}  // namespace
}  // namespace veltrane::testing
