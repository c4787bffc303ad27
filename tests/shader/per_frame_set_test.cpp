// Per-frame uniform sets must not allocate: this file replaces the global
// allocation functions of the test executable with counting ones.
#include <gtest/gtest.h>

#include <array>

#include "buffer/texture.hpp"
#include "shader/array_uniform.hpp"
#include "shader/light_uniforms.hpp"
#include "shader/nebula_uniform.hpp"
#include "shader/primitive_uniform.hpp"
#include "shader/texture_uniform.hpp"
#include "support/counting_new.hpp"
#include "support/gl_test.hpp"
#include "test_sources.hpp"

namespace veltrane {
namespace {

using namespace test_sources;
using testing::GlCallRecorder;
using testing::GlTest;

class PerFrameSet : public GlTest {};

TEST_F(PerFrameSet, AllocatesNothingAndQueriesNothing) {
  const ShaderProgram typed = build(TYPED_VERTEX, TYPED_FRAGMENT);
  const ShaderProgram lighting = build(PLAIN_VERTEX, lighting_fragment());
  auto matrix = loaded(typed.uniform<glm::mat4>("viewProjectMatrix"));
  auto radius = loaded(typed.uniform<float>("radius"));
  auto horizontal = loaded(typed.uniform<bool>("isHorizontal"));
  auto albedo = loaded(typed.texture_uniform("albedoTexture"));
  // Six spot lights are loaded from the lighting program, which declares exactly six.
  auto spots = Uniform<ArrayUniformImpl<SpotLightUniformImpl, 6>>{
      loaded(ArrayUniformImpl<SpotLightUniformImpl, 6>::load(lighting, "spotLights"))};
  const auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  // Value-initialised records: their contents do not matter here, only how many uploads they
  // cause.
  const std::array<SpotLight, 6> records{};

  const auto one_frame = [&] {
    typed.use();
    matrix.set(glm::mat4(1.0f));
    radius.set(1.5f);
    horizontal.set(true);
    albedo.set(texture);
    lighting.use();
    spots.set(records);
  };
  one_frame();  // anything lazy in the driver happens here

  // ASSERT rather than EXPECT, because without counting the unchanged-counter check below would
  // pass whatever the code did.
  ASSERT_TRUE(testing::allocations_are_counted()) << "the counting allocator is in use";

  const long before = testing::heap_allocations;
  one_frame();
  // The second frame must leave the allocation counter exactly where it was.
  EXPECT_EQ(testing::heap_allocations, before);

  GlCallRecorder recorder;
  one_frame();
  for (const auto& name : recorder.names())
    EXPECT_TRUE(name == "glUseProgram" || name.starts_with("glUniform")) << name << " is not an upload";
  // Worked count of 37 calls: 2 glUseProgram, 3 for matrix, radius and horizontal, 2 for the
  // texture uniform, and 30 for six spot lights times their five members (position, direction,
  // intensity, outerAngle, innerAngle).
  EXPECT_EQ(recorder.names().size(), 2u + 3u + 2u + 30u);
}

}  // namespace
}  // namespace veltrane
