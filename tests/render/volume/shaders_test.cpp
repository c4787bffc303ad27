#include <gtest/gtest.h>

#include "render/volume/bounding_box_shader.hpp"
#include "render/volume/raycast_shader.hpp"
#include "support/gl_test.hpp"

namespace veltrane {
namespace {

class ShadersTest : public testing::GlTest {};

TEST_F(ShadersTest, VolumeProgramsBuildWithTheirUniforms) {
  auto box = VolumeBoundingBoxShader::create();
  ASSERT_TRUE(box.has_value()) << box.error().report();
  auto raycast = VolumeRaycastShader::create();
  ASSERT_TRUE(raycast.has_value()) << raycast.error().report();
  // Alpha compositing, as the source initialises it; nothing sets it.
  EXPECT_EQ(raycast->uniforms.method.data.data, 2u);
}

}  // namespace
}  // namespace veltrane
