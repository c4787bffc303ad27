#include "render/screen_texture.hpp"

#include <gtest/gtest.h>

#include "support/gl_test.hpp"

namespace veltrane::testing {
namespace {

using ScreenTextureTest = GlTest;

// A pass image is read texel by texel: nearest filtering, clamped to the
// edge, a single level; it is bound on its own unit from the start.
TEST_F(ScreenTextureTest, IsBoundOnItsUnitAndSetUpForTexelReads) {
  GlCallRecorder recorder;
  const auto texture = make_screen_texture();
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"glGenTextures", "glActiveTexture", "glBindTexture", "glTexParameteri",
                                      "glTexParameteri", "glTexParameteri", "glTexParameteri", "glTexParameteri"}));
  EXPECT_EQ(recorder.named("glActiveTexture").at(0).args.at(0), GL_TEXTURE0 + texture->unit());
  const std::vector<std::pair<GLenum, GLint>> parameters{{GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                                         {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                                                         {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                                         {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                                                         {GL_TEXTURE_MAX_LEVEL, 0}};
  const auto calls = recorder.named("glTexParameteri");
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    EXPECT_EQ(calls[i].args.at(0), GL_TEXTURE_2D);
    EXPECT_EQ(calls[i].args.at(1), parameters[i].first);
    EXPECT_EQ(calls[i].args.at(2), parameters[i].second);
  }
}

}  // namespace
}  // namespace veltrane::testing
