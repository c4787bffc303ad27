/*
 * Tests the built-in particle sprite, both as a decoded image and as raw PNG bytes. The suite
 * decodes it once into a shared image and reads alpha by pixel. The tests check that it is a white
 * 256 by 256 RGBA disc whose alpha falls from the centre. They also check that the encoded file is
 * an indexed PNG and that its exact bytes are pinned by size and hash.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "buffer/image.hpp"
#include "particles/sprite.hpp"
#include "support/fnv1a.hpp"

namespace veltrane::particles {
namespace {

class SpriteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Decoding happens once for the whole suite. A decode failure stops every test with the error
    // report.
    auto decoded = decode_png(default_particle_sprite_png());
    ASSERT_TRUE(decoded.has_value()) << decoded.error().report();
    image = new DecodedImage(std::move(*decoded));
  }
  static void TearDownTestSuite() { delete image; }

  // Pixels are row-major, 256 wide, four bytes each, and alpha is the fourth byte. For example,
  // (130, 128) reads index (128·256 + 130)·4 + 3.
  static std::uint8_t alpha(int x, int y) { return image->pixels[(std::size_t(y) * 256 + x) * 4 + 3]; }
  static DecodedImage* image;
};
DecodedImage* SpriteTest::image = nullptr;

TEST_F(SpriteTest, DecodesTo256SquareWhiteRgba) {
  EXPECT_EQ(image->width, 256u);
  EXPECT_EQ(image->height, 256u);
  ASSERT_EQ(image->color_type, ImageColorType::Rgba8);
  ASSERT_EQ(image->pixels.size(), 256u * 256u * 4u);
  for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
    ASSERT_EQ(image->pixels[i], 255);
    ASSERT_EQ(image->pixels[i + 1], 255);
    ASSERT_EQ(image->pixels[i + 2], 255);
    // Alpha must never be 0. The transparent minimum here is 1.
    ASSERT_GE(image->pixels[i + 3], 1) << "pixel " << i / 4 << " is fully transparent";
  }
}

TEST_F(SpriteTest, AlphaFallsRadiallyThroughTheListedValues) {
  struct Case {
    int radius;
    int alpha;
  };
  // Radius is measured from pixel (128, 128), so radius 127 reaches x = 1 or x = 255 on the axes.
  for (Case c : {Case{0, 255}, Case{40, 211}, Case{80, 110}, Case{100, 52}, Case{120, 4}, Case{124, 1},
                 Case{127, 1}}) {
    // Along both axes, in both directions.
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
      EXPECT_EQ(alpha(128 + dx * c.radius, 128 + dy * c.radius), c.alpha) << "radius " << c.radius;
  }
  // The corners lie outside the disc and hold the minimum alpha of 1.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 255}, std::pair{255, 255}})
    EXPECT_EQ(alpha(x, y), 1) << "corner " << x << "," << y;
}

TEST_F(SpriteTest, AlphaNeverRisesOutward) {
  // Only the right half is checked: each pixel from x = 129 outward must be no more opaque than
  // its left neighbour.
  for (int y = 0; y < 256; ++y)
    for (int x = 129; x < 256; ++x) {
      ASSERT_LE(alpha(x, y), alpha(x - 1, y)) << x << "," << y;
    }
}

TEST(SpriteBytes, IsAnIndexedPngWithPaletteAndTransparency) {
  const auto png = default_particle_sprite_png();
  ASSERT_GT(png.size(), 33u);
  // Checks the first two bytes of the standard PNG signature.
  EXPECT_EQ(png[0], 0x89);
  EXPECT_EQ(png[1], 'P');
  // IHDR: bit depth 8, colour type 3 (indexed).
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 3);
  const std::string text(png.begin(), png.end());
  const auto plte = text.find("PLTE");
  const auto trns = text.find("tRNS");
  ASSERT_NE(plte, std::string::npos);
  ASSERT_NE(trns, std::string::npos);
  // A PNG chunk's 4-byte big-endian length sits just before its 4-byte type name. This reads it
  // back from the type's offset.
  auto length_before = [&](std::size_t type_at) {
    return (std::uint32_t(png[type_at - 4]) << 24) | (png[type_at - 3] << 16) | (png[type_at - 2] << 8) |
           png[type_at - 1];
  };
  // The palette holds 255 RGB entries, and the transparency chunk gives alpha for 254 of them.
  EXPECT_EQ(length_before(plte), 255u * 3u);
  EXPECT_EQ(length_before(trns), 254u);
}

// The sprite is encoded at compile time, so each compiler that builds the tree
// evaluates the encoder: every one must embed these bytes (a new sprite
// changes the numbers here).
TEST(SpriteBytes, AreTheSameWhicheverCompilerEncodedThem) {
  // Size and FNV-1a hash together pin the exact embedded bytes.
  const auto png = default_particle_sprite_png();
  EXPECT_EQ(png.size(), 66908u);
  EXPECT_EQ(testing::fnv1a(png), 0x0056700167d34bd1u);
}

}  // namespace
}  // namespace veltrane::particles
