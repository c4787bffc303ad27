/*
 * Tests VolumeInfo::of_density. Its box must be the nonzero_box of the values it is given. Each
 * way a density texture can depart from what that box assumes must end in a fatal stop whose
 * message names the difference: mipmaps, base level, filters, wrap modes, border colour, size and
 * target. Every spoilt case starts from the texture create_density_texture makes, bound so that
 * the raw GL calls in its lambda act on that texture.
 */
#include "volume/volume_info.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fatal_expect.hpp"
#include "support/volume_pass_fixture.hpp"
#include "volume/volume_textures.hpp"

namespace veltrane {
namespace {

constexpr std::uint32_t N = 4;

// One non-zero texel of a 4^3 cube.
std::vector<float> one_texel() {
  std::vector<float> values(N * N * N, 0.0f);
  // Index (2 × 4 + 1) × 4 + 1 = 37 is the texel x = 1, y = 1, z = 2.
  values[(2 * N + 1) * N + 1] = 0.5f;
  return values;
}

class VolumeInfoTest : public testing::VolumePassTest {};

TEST_F(VolumeInfoTest, TheBoxIsTheOneOfTheValuesTheTextureHolds) {
  const auto values = one_texel();
  const VolumeInfo volume =
      VolumeInfo::of_density(create_density_texture(values, N), values, N, VOLUME_BOX_SIZE, mars());
  const NonzeroBox expected = nonzero_box(values, N);
  EXPECT_EQ(volume.nonzero.min, expected.min);
  EXPECT_EQ(volume.nonzero.max, expected.max);
  EXPECT_FALSE(volume.nonzero.empty());
  EXPECT_EQ(volume.size, VOLUME_BOX_SIZE);
}

struct SpoiltCase {
  const char* name;
  // Changes one thing of a good density texture (bound on its unit).
  std::function<void(Texture&)> spoil;
  const char* message;  // part of the fatal stop's message
};

void PrintTo(const SpoiltCase& c, std::ostream* os) { *os << c.name; }

class SpoiltTextureTest : public VolumeInfoTest, public ::testing::WithParamInterface<SpoiltCase> {};

// A box computed from the values holds only for linear samples of level 0
// with zeros outside the cube: any other texture stops the program before a
// single frame samples it wrongly.
TEST_P(SpoiltTextureTest, IsAFatalStopNamingWhatDiffers) {
  const auto values = one_texel();
  auto texture = create_density_texture(values, N);
  // Binding it makes the GL_TEXTURE_3D calls inside spoil change this texture.
  texture->bind();
  GetParam().spoil(*texture);
  const std::string message =
      testing::fatal_message([&] { VolumeInfo::of_density(texture, values, N, VOLUME_BOX_SIZE, mars()); });
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Textures, SpoiltTextureTest,
    ::testing::Values(
        SpoiltCase{"mipmaps",
                   [](Texture&) {
                     const std::vector<float> level_1(2 * 2 * 2, 0.5f);
                     // Adds a 2³ level 1, the next level down from the 4³ level 0.
                     glTexImage3D(GL_TEXTURE_3D, 1, GL_R32F, 2, 2, 2, 0, GL_RED, GL_FLOAT, level_1.data());
                   },
                   "has mipmaps (level 1 is 2 texels"},
        SpoiltCase{"base_level", [](Texture&) { glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, 1); },
                   "GL_TEXTURE_BASE_LEVEL is 1, not 0"},
        SpoiltCase{"nearest_min_filter", [](Texture& t) { t.set_min_filter(GL_NEAREST); },
                   "GL_TEXTURE_MIN_FILTER is 0x2600, not GL_LINEAR"},
        SpoiltCase{"mipmap_min_filter", [](Texture& t) { t.set_min_filter(GL_LINEAR_MIPMAP_LINEAR); },
                   "GL_TEXTURE_MIN_FILTER is 0x2703, not GL_LINEAR"},
        SpoiltCase{"nearest_mag_filter", [](Texture& t) { t.set_mag_filter(GL_NEAREST); },
                   "GL_TEXTURE_MAG_FILTER is 0x2600, not GL_LINEAR"},
        SpoiltCase{"repeat", [](Texture& t) { t.set_wrap(GL_REPEAT); }, "GL_TEXTURE_WRAP_S is 0x2901, not GL_CLAMP_TO_BORDER"},
        SpoiltCase{"edge_on_r", [](Texture&) { glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE); },
                   "GL_TEXTURE_WRAP_R is 0x812f, not GL_CLAMP_TO_BORDER"},
        SpoiltCase{"red_border", [](Texture& t) { t.set_border_color(0.25f, 0.0f, 0.0f, 0.0f); },
                   "border colour has red 0.25, not 0"},
        SpoiltCase{"other_size",
                   [](Texture& t) {
                     const std::vector<float> zeros(8 * 8 * 8, 0.0f);
                     // Replaces level 0 with 8³ zeros, so its size no longer matches the 64
                     // values.
                     t.upload_3d(GL_R32F, 8, 8, 8, GL_RED, GL_FLOAT, zeros.data());
                   },
                   "level 0 is 8x8x8 texels, not the 4^3 of its values"}),
    [](const ::testing::TestParamInfo<SpoiltCase>& info) { return std::string(info.param.name); });

TEST_F(VolumeInfoTest, ATextureOfAnotherTargetIsAFatalStop) {
  const auto values = one_texel();
  auto texture = std::make_shared<Texture>(TextureTarget::Texture2D);
  texture->bind();
  // A 4×16 2D texture holds the same 64 values, so the target is the only thing that differs.
  texture->upload_2d(GL_R32F, N, N * N, GL_RED, GL_FLOAT, values.data());
  const std::string message =
      testing::fatal_message([&] { VolumeInfo::of_density(texture, values, N, VOLUME_BOX_SIZE, mars()); });
  EXPECT_NE(message.find("has the target Texture2D, not Texture3D"), std::string::npos) << message;
}

}  // namespace
}  // namespace veltrane
