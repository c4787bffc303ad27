/*
 * Checks apply_effect_timeline on an SSAO occlusion shader built fresh in each test's GL context.
 * Before 33 s of show time the radius and bias uniforms keep their linked values. From 33 s on,
 * both become a fifteenth of those values through one program bind and two float uploads. Values
 * are read back from the driver, so they show what the linked program holds.
 */
#include "main/effect_timeline.hpp"

#include <gtest/gtest.h>

#include "render/ssao/occlusion_shader.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

class EffectTimeline : public testing::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    auto created = SsaoOcclusionShader::create();
    ASSERT_TRUE(created) << created.error().report();
    shader.emplace(Shared<SsaoOcclusionShader>::make(*std::move(created)));
  }

  // What the linked program holds, read from the driver.
  float program_value(const char* name) {
    const auto program = shader->read()->program.handle();
    float value = 0;
    glGetUniformfv(program, glGetUniformLocation(program, name), &value);
    return value;
  }

  std::optional<Shared<SsaoOcclusionShader>> shader;
};

TEST_F(EffectTimeline, KeepsTheInitialValuesBefore33Seconds) {
  apply_effect_timeline(*shader, Duration{32, 999'000'000});
  EXPECT_EQ(program_value("radius"), 4.0f);
  EXPECT_EQ(program_value("bias"), 0.25f);
}

TEST_F(EffectTimeline, SetsAFifteenthOfBothFrom33SecondsOn) {
  for (const Duration t : {Duration{33, 0}, Duration{47, 500'000'000}}) {
    testing::GlCallRecorder recorder;
    apply_effect_timeline(*shader, t);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"glUseProgram", "glUniform1f", "glUniform1f"}));
    // 4 / 15 gives 0.26666668f and 0.25 / 15 gives 0.016666668f, the same at 33 s and at 47.5 s.
    EXPECT_EQ(program_value("radius"), 0.26666668f);
    EXPECT_EQ(program_value("bias"), 0.016666668f);
    EXPECT_EQ(shader->read()->uniforms.radius.data.data, 0.26666668f);
  }
}

TEST_F(EffectTimeline, LeavesTheShaderFreeForThePass) {
  apply_effect_timeline(*shader, Duration{40, 0});
  EXPECT_NO_THROW(shader->write());
}

}  // namespace
}  // namespace veltrane
