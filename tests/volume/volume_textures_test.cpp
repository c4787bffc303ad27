/*
 * Checks the volume transfer function table and the two textures built from it and from the noise
 * volume. For the table, it checks the exact single-precision texels. For the 1D texture, it
 * checks the stored texels and linear sampling between texel centres. For the 3D density texture,
 * it checks the format, size, wrap and filter state, and what sampling returns inside the volume
 * and beyond the border. The GL tests run under GlTest and read values back through
 * sample_texture, which samples a texture at given coordinates with a sampler of the named GLSL
 * type.
 */
#include "volume/volume_textures.hpp"

#include <gtest/gtest.h>

#include "support/gl_test.hpp"
#include "support/render_target.hpp"

namespace veltrane {
namespace {

using testing::GlTest;
using testing::sample_texture;

TEST(TransferFunction, TexelsArePremultipliedInSinglePrecision) {
  const glm::vec4 expected[] = {
      {0.0f, 0.0f, 0.0f, 0.0f},
      {0.00027058827f, 9.4117655e-05f, 1.5686277e-05f, 0.001f},
      {0.0018921569f, 0.00066666666f, 0.0001372549f, 0.0025f},
      {0.004529412f, 0.0024509802f, 0.00033333333f, 0.005f},
  };
  // EXPECT_EQ on glm::vec4 compares all four components exactly, with no tolerance; the streamed
  // index names the failing texel.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(VOLUME_TRANSFER_FUNCTION[i], expected[i]) << i;
}

class VolumeTexturesTest : public GlTest {};

TEST_F(VolumeTexturesTest, TransferTextureHoldsTheTexelsAndInterpolatesBetweenCentres) {
  Texture texture = create_transfer_function_texture();
  EXPECT_EQ(texture.target(), TextureTarget::Texture1D);
  // The four RGBA float texels come back as 16 floats, with texel i at positions 4*i to 4*i+3.
  std::vector<float> stored = testing::read_texture_floats(texture.handle(), GL_RGBA, 4);
  ASSERT_EQ(stored.size(), 16u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(glm::vec4(stored[4 * i], stored[4 * i + 1], stored[4 * i + 2], stored[4 * i + 3]),
              VOLUME_TRANSFER_FUNCTION[i]);

  // With 4 texels the centres sit at 0.125, 0.375, 0.625 and 0.875. So u = 0.25 lies halfway
  // between texels 0 and 1, u = 0.5 lies halfway between texels 1 and 2, and u = 1 lies beyond the
  // last centre.
  auto values = sample_texture(texture, "sampler1D", {{0, 0, 0}, {0.25f, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}});
  ASSERT_EQ(values.size(), 4u);
  constexpr float TOLERANCE = 1e-6f;
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(values[0][c], 0.0f, TOLERANCE);                               // texel 0
    EXPECT_NEAR(values[1][c], VOLUME_TRANSFER_FUNCTION[1][c] / 2, TOLERANCE);  // half of texel 1
    EXPECT_NEAR(values[2][c], VOLUME_TRANSFER_FUNCTION[3][c], TOLERANCE);      // clamped to texel 3
    EXPECT_NEAR(values[3][c], (VOLUME_TRANSFER_FUNCTION[1][c] + VOLUME_TRANSFER_FUNCTION[2][c]) / 2,
                TOLERANCE);
  }
}

class DensityTextureTest : public GlTest {
 protected:
  // The volume is filled once for the suite and shared by its tests through data_, which
  // TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    data_ = new DensityData(fill_volume(OpenSimplexNoise(VOLUME_NOISE_SEED), VOLUME_RADIUS,
                                        VOLUME_NOISE_SCALE));
  }
  static void TearDownTestSuite() { delete data_; }
  static DensityData* data_;
};
DensityData* DensityTextureTest::data_ = nullptr;

TEST_F(DensityTextureTest, IsA256CubedRedFloatTextureWithTransparentBorder) {
  auto texture = create_density_texture(*data_);
  EXPECT_EQ(texture->target(), TextureTarget::Texture3D);
  texture->bind();
  GLint format = 0, width = 0, height = 0, depth = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
  EXPECT_EQ(format, GL_R32F);
  EXPECT_EQ(glm::ivec3(width, height, depth), glm::ivec3(256));
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    GLint mode = 0;
    glGetTexParameteriv(GL_TEXTURE_3D, wrap, &mode);
    EXPECT_EQ(mode, GL_CLAMP_TO_BORDER);
  }
  GLint min_filter = 0, mag_filter = 0;
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &min_filter);
  glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, &mag_filter);
  EXPECT_EQ(min_filter, GL_LINEAR);
  EXPECT_EQ(mag_filter, GL_LINEAR);
}

// Texel (x, y, z) of the texture is voxel (x, y, z); outside the unit cube by
// more than half a texel the border colour 0 comes back.
TEST_F(DensityTextureTest, SamplesGiveTheVoxelsInsideAndZeroBeyondTheBorder) {
  auto texture = create_density_texture(*data_);
  // Coordinate of the centre of texel i, where linear filtering returns that voxel alone:
  // centre(128) = 128.5 / 256 = 0.501953125.
  auto centre = [](std::uint32_t i) { return (i + 0.5f) / 256.0f; };
  const std::vector<glm::vec3> at = {
      {centre(128), centre(128), centre(128)},
      {centre(100), centre(150), centre(110)},
      {centre(0), centre(128), centre(128)},
      {-0.01f, 0.5f, 0.5f},
      {0.5f, 1.01f, 0.5f},
      {0.5f, 0.5f, -0.5f},
  };
  auto values = sample_texture(*texture, "sampler3D", at);
  ASSERT_EQ(values.size(), at.size());
  EXPECT_NEAR(values[0].r, data_->at(128, 128, 128), 1e-6f);
  EXPECT_NEAR(values[1].r, data_->at(100, 150, 110), 1e-6f);
  EXPECT_NEAR(values[2].r, data_->at(0, 128, 128), 1e-6f);
  // These points lie 2.56 texels before the cube, 2.56 texels past it (1.01 * 256 = 258.56) and
  // 128 texels before it. Every linear tap therefore falls in the border, and the result is
  // exactly 0.
  for (std::size_t i = 3; i < at.size(); ++i) EXPECT_EQ(values[i].r, 0.0f) << i;
}

}  // namespace
}  // namespace veltrane
