// The preview tool draws the scene from its animated camera at the moments
// it is given: during the landing burn the rocket stands out from the sky in
// the middle of the frame.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "scene_file.hpp"
#include "support/program_run.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing::scenefile {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

Image load_rgb(const fs::path& path) {
  Image image;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
  if (pixels == nullptr) return image;
  image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 3);
  stbi_image_free(pixels);
  return image;
}

// The tool's run with these moments into `out`, once it has ended.
struct PreviewRun {
  std::optional<int> status;
  std::string out;
  std::string err;
};

PreviewRun preview(const fs::path& out, const std::vector<std::string>& seconds) {
  std::vector<std::string> arguments{built_scene_path().string(), out.string()};
  arguments.insert(arguments.end(), seconds.begin(), seconds.end());
  ProgramRun run(VELTRANE_PREVIEW_PATH, fs::temp_directory_path(), {}, arguments);
  const auto status = run.wait(300s);
  return {status, run.out(), run.err()};
}

TEST(ScenePreview, DrawsTheRocketInTheMiddleOfTheLandingFrame) {
  const auto dir = test_temp_path("scene_preview");
  const PreviewRun run = preview(dir, {"52"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Image image = load_rgb(dir / "preview-052.0s.png");
  ASSERT_FALSE(image.rgb.empty());
  // The hull is white-ish; the background is near black.
  int bright = 0;
  for (int y = image.height / 5; y < image.height / 2; ++y) {
    for (int x = image.width * 2 / 5; x < image.width * 3 / 5; ++x) {
      const unsigned char* p = image.rgb.data() + 3 * (y * image.width + x);
      bright += p[0] > 150 && p[1] > 150 && p[2] > 150;
    }
  }
  EXPECT_GT(bright, 200);
}

// A moment asked after a later one is drawn as it is when asked alone: the
// scene's clock is not left at the later moment.
TEST(ScenePreview, DrawsEachMomentAsAloneWhateverTheOrderOfTheArguments) {
  const auto both = test_temp_path("preview_both");
  const auto alone = test_temp_path("preview_alone");
  const PreviewRun later_first = preview(both, {"40", "5"});
  ASSERT_EQ(later_first.status, 0) << later_first.err;
  const PreviewRun only = preview(alone, {"5"});
  ASSERT_EQ(only.status, 0) << only.err;

  const Image asked_second = load_rgb(both / "preview-005.0s.png");
  const Image asked_alone = load_rgb(alone / "preview-005.0s.png");
  const Image later = load_rgb(both / "preview-040.0s.png");
  ASSERT_FALSE(asked_alone.rgb.empty());
  ASSERT_FALSE(later.rgb.empty());
  ASSERT_EQ(asked_second.rgb.size(), asked_alone.rgb.size());
  EXPECT_TRUE(asked_second.rgb == asked_alone.rgb) << "the frame of 5 s asked after 40 s is not the frame of 5 s";
  // The camera has moved between the two moments, so a frame left at 40 s
  // would show.
  EXPECT_FALSE(later.rgb == asked_alone.rgb);
}

struct RefusedMoment {
  const char* label;
  const char* seconds;
};

void PrintTo(const RefusedMoment& c, std::ostream* out) { *out << c.label; }

class RefusedMoments : public ::testing::TestWithParam<RefusedMoment> {};

// A SECONDS argument that is not a moment of the show, from 0 to its end, is
// named in a usage message before anything is made: no window, no folder.
TEST_P(RefusedMoments, GetAUsageMessageNamingThemAndStatusTwo) {
  const auto out = test_temp_path("preview_refused");
  const PreviewRun run = preview(out, {"5", GetParam().seconds});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(std::string("SECONDS \"") + GetParam().seconds +
                         "\" is not a moment of the show: a plain decimal from 0 to 65 is wanted"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Preview, RefusedMoments,
                         ::testing::Values(RefusedMoment{"infinity", "inf"},
                                           RefusedMoment{"not_a_number", "nan"},
                                           RefusedMoment{"unit_after_the_number", "5s"},
                                           RefusedMoment{"negative", "-1"},
                                           RefusedMoment{"hexadecimal", "0x10"},
                                           RefusedMoment{"empty", ""},
                                           RefusedMoment{"just_past_the_end", "65.5"},
                                           RefusedMoment{"far_past_the_end", "1e12"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace veltrane::testing::scenefile
