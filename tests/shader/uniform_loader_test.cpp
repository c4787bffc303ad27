/*
 * Tests UniformLoader, which keeps a program and a shader label so that each failed lookup gains
 * context naming both the uniform and the shader. TestLightingShader builds its uniforms the way a
 * pass wrapper does. It creates the program, then loads a scalar, an array and a texture uniform
 * in turn, and VEL_TRY returns the first error. The tests cover a successful wrapper, error chains
 * for a missing texture, an incomplete point-light array and a shader that fails to compile,
 * release of the program on failure, a stepwise raw lookup, and the debug text of the light and
 * nebula records.
 */
#include "shader/uniform_loader.hpp"

#include <gtest/gtest.h>

#include "render/stars2/nebula.hpp"
#include "scene/light.hpp"
#include "shader/array_uniform.hpp"
#include "shader/light_uniforms.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCallRecorder;
using testing::GlTest;

using PointLights = ArrayUniformImpl<PointLightUniformImpl, 6>;

// A wrapper written the way the passes write theirs.
struct TestLightingShader {
  ShaderProgram program;
  Vec3Uniform sun_direction;
  Uniform<PointLights> point_lights;
  TextureUniform albedo_texture;

  static Result<TestLightingShader> create(std::string_view fragment, std::string_view texture_name) {
    auto program = VEL_TRY_CTX(ShaderProgram::from_vertex_fragment(PLAIN_VERTEX, fragment),
                               program_creation_context("test lighting"));
    const UniformLoader loader(program, "test lighting");
    // The loads run in this order, and the first failure decides the error. An incomplete
    // point-light array is reported even when the texture name is valid.
    auto sun_direction = VEL_TRY(loader.uniform<glm::vec3>("sun.direction"));
    auto point_lights = VEL_TRY(loader.load<PointLights>("pointLights"));
    auto albedo_texture = VEL_TRY(loader.texture(texture_name));
    // The program moves into the wrapper. On any earlier return, the local program is destroyed
    // instead.
    return TestLightingShader{std::move(program), std::move(sun_direction), std::move(point_lights),
                              std::move(albedo_texture)};
  }
};

std::string lighting_with_texture(int point_lights) {
  std::string source = lighting_fragment(point_lights);
  // The sampler is declared ahead of the output. A texture read is added before the last closing
  // brace so that the sampler is used and stays active.
  source.insert(source.find("out vec4"), "uniform sampler2D albedoTexture;\n");
  source.insert(source.rfind('}'), "  fragColor += texture(albedoTexture, vec2(0.5));\n");
  return source;
}

class Loader : public GlTest {};

TEST_F(Loader, WrapperLoadsItsUniforms) {
  auto shader = TestLightingShader::create(lighting_with_texture(6), "albedoTexture");
  ASSERT_TRUE(shader) << shader.error().report();
  EXPECT_EQ(shader->point_lights.data.items[5].position.data.uniform.location,
            glGetUniformLocation(shader->program.handle(), "pointLights[5].position"));
}

TEST_F(Loader, FailuresNameTheUniformAndTheProgramAndReleaseIt) {
  struct Case {
    std::string fragment;
    const char* texture_name;
    std::vector<std::string> chain;  // innermost first
  };
  const Case cases[] = {
      {lighting_with_texture(6), "heightTexture",
       {"failed to load uniform 'heightTexture'", "could not load uniform 'heightTexture' from test lighting shader"}},
      {lighting_with_texture(5), "albedoTexture",
       {"failed to load uniform 'pointLights[5].position'", "failed to load item 5 of uniform named pointLights",
        "could not load uniform 'pointLights' from test lighting shader"}},
  };
  for (const Case& c : cases) {
    // Each case's trace is labelled with its innermost message.
    SCOPED_TRACE(c.chain.front());
    GlCallRecorder recorder;
    auto shader = TestLightingShader::create(c.fragment, c.texture_name);
    ASSERT_FALSE(shader);
    EXPECT_EQ(shader.error().chain(), c.chain);
    EXPECT_EQ(recorder.named("glDeleteProgram").size(), 1u) << "the wrapper's program is released";
  }
  auto broken = TestLightingShader::create(BROKEN, "albedoTexture");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().outermost(), "failed to create test lighting shader program");
  // Entry 1 is the compile failure, under the creation context.
  EXPECT_EQ(broken.error().chain().at(1), "failed to compile fragment shader");
}

TEST_F(Loader, StepwiseRawLookupCarriesTheSameContext) {
  const ShaderProgram program = build(TYPED_VERTEX, TYPED_FRAGMENT);
  const UniformLoader loader(program, "stars2");
  auto raw = loader.raw("boundingBoxSize");
  ASSERT_TRUE(raw);
  // A raw lookup through the loader can still be read back as a typed value, here the shader's
  // initial 1000s.
  EXPECT_EQ(read_current_value<glm::vec3>(program, *raw), glm::vec3(1000.0f));
  auto missing = loader.raw("nebulas");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().chain(), (std::vector<std::string>{"failed to load uniform 'nebulas'",
                                                               "could not load uniform 'nebulas' from stars2 shader"}));
}

TEST(Records, DebugTextListsFieldsInOrder) {
  // Floats are printed in their shortest form, so 1 shows as 1 rather than 1.0.
  EXPECT_EQ((SpotLight{{1, 2, 3}, {0, 0, -1}, {5, 5, 5}, 0.5f, 0.25f}).to_string(),
            "SpotLight { position: (1, 2, 3), direction: (0, 0, -1), intensity: (5, 5, 5), outer_angle: 0.5, "
            "inner_angle: 0.25 }");
  EXPECT_EQ((PointLight{{1, 2, 3}, {4, 5, 6}}).to_string(), "PointLight { position: (1, 2, 3), intensity: (4, 5, 6) }");
  EXPECT_EQ((DirectionalLight{{0, -1, 0}, {1, 1, 1}}).to_string(),
            "DirectionalLight { direction: (0, -1, 0), intensity: (1, 1, 1) }");
  EXPECT_EQ((Nebula{{0.5f, 0, 1}, {-100, 0, 100}, 3, 0.75f, 4}).to_string(),
            "Nebula { color: (0.5, 0, 1), offset: (-100, 0, 100), scale: 3, intensity: 0.75, falloff: 4 }");
}

}  // namespace
}  // namespace veltrane
