// The preview tool draws the scene from its animated camera: during the
// landing burn the rocket stands out from the sky in the middle of the frame.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "scene_file.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing::scenefile {
namespace {

TEST(ScenePreview, DrawsTheRocketInTheMiddleOfTheLandingFrame) {
  const auto dir = test_temp_path("scene_preview");
  const std::string command = std::string("'") + VELTRANE_PREVIEW_PATH + "' '" +
                              built_scene_path().string() + "' '" + dir.string() + "' 52 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels =
      stbi_load((dir / "preview-052.0s.png").c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  // The hull is white-ish; the background is near black.
  int bright = 0;
  for (int y = height / 5; y < height / 2; ++y) {
    for (int x = width * 2 / 5; x < width * 3 / 5; ++x) {
      const unsigned char* p = pixels + 3 * (y * width + x);
      bright += p[0] > 150 && p[1] > 150 && p[2] > 150;
    }
  }
  stbi_image_free(pixels);
  EXPECT_GT(bright, 200);
}

}  // namespace
}  // namespace veltrane::testing::scenefile
