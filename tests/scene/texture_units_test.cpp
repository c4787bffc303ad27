// The scene's textures and the units its caller takes after the load must fit
// the context's texture units: every texture keeps a unit of its own.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "buffer/texture.hpp"
#include "gltf_builder/gltf_builder.hpp"
#include "main/demo.hpp"
#include "scene/scene_manager.hpp"
#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/scene_file.hpp"

namespace veltrane {
namespace {

using testing::write_temp_glb;
using tools::GltfBuilder;

// A small valid file: `count` textures that all show one 1x1 image.
std::string textures_sharing_one_image(std::size_t count, const std::string& name) {
  GltfBuilder b;
  b.textures_of_one_image(count);
  b.scene({b.node("Only")});
  return write_temp_glb(b, name);
}

class SceneTextureUnits : public testing::GlTest {
 protected:
  // The context's limit on texture image units in use at once across all shader stages.
  static std::uint64_t units() {
    GLint value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    return static_cast<std::uint64_t>(value);
  }
  // None once a refused take has moved the counter past the last unit.
  static std::uint64_t free_units() {
    // NEXT_TEXTURE_UNIT is shared by the whole test process, so the free count is read each time
    // instead of assumed.
    const auto next = NEXT_TEXTURE_UNIT.load();
    return next < units() ? units() - next : 0;
  }
};

// The 1000 textures would need units first to first + 999, plus the units taken after the load.
// The stop must come before any texture is generated or uploaded, and must leave the counter and
// the manager's texture list untouched.
TEST_F(SceneTextureUnits, AThousandTexturesOfOneImageAreRefusedBeforeAnyUpload) {
  const auto path = textures_sharing_one_image(1000, "thousand_textures");
  const auto first = NEXT_TEXTURE_UNIT.load();
  const testing::LogCapture log;
  // Records GL calls from here on, so their absence can be checked.
  testing::GlCallRecorder calls;
  SceneManager manager;
  const auto message =
      testing::fatal_message([&] { manager.load(path, TEXTURE_UNITS_AFTER_SCENE_LOAD); });
  EXPECT_EQ(message, fmt::format("The 1000 textures would bring the texture units in use to {} with the {} taken "
                                 "after the load, more than the {} combined texture image units of the OpenGL "
                                 "context",
                                 first + 1000 + TEXTURE_UNITS_AFTER_SCENE_LOAD, TEXTURE_UNITS_AFTER_SCENE_LOAD,
                                 units()));
  EXPECT_TRUE(log.contains(message)) << "logged like the other refused files";
  EXPECT_TRUE(calls.named("glGenTextures").empty());
  EXPECT_TRUE(calls.named("glTexImage2D").empty());
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), first);
  EXPECT_TRUE(manager.textures.empty());
}

struct FitCase {
  const char* name;
  std::uint32_t units_taken_after;
  // A positive count of extra textures must be refused.
  int textures_beyond_the_free_units;  // 0: the textures and the units after them use every unit
};

class SceneTextureFit : public SceneTextureUnits, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SceneTextureFit, LoadsOnlyWhatLeavesTheUnitsTakenAfterItFree) {
  const auto& c = GetParam();
  // count = free - taken_after + beyond. With 32 free and nothing taken after or beyond, 32
  // textures take units next to next + 31. Since next + 31 = units() - 1, that equals units() - 1
  // - taken_after.
  const auto free = free_units();
  // At least one texture must fit beside the units taken after the load, or count would fall below
  // 1.
  ASSERT_GE(free, std::uint64_t{c.units_taken_after} + 1)
      << "the case needs at least " << c.units_taken_after + 1 << " free texture units (one texture and the "
      << c.units_taken_after << " taken after the load), but " << free << " are free";
  const auto count = free - c.units_taken_after + c.textures_beyond_the_free_units;
  const auto path = textures_sharing_one_image(count, c.name);
  SceneManager manager;
  if (c.textures_beyond_the_free_units > 0) {
    EXPECT_NE(testing::fatal_message([&] { manager.load(path, c.units_taken_after); })
                  .find(fmt::format("more than the {} combined texture image units", units())),
              std::string::npos);
    EXPECT_TRUE(manager.textures.empty());
    return;
  }
  manager.load(path, c.units_taken_after);
  ASSERT_EQ(manager.textures.size(), count);
  EXPECT_EQ(manager.textures.back()->unit(), units() - 1 - c.units_taken_after);
}

// Two cases take no units after the load and two take the demo's count. In each pair, one fills
// the free units exactly and the other goes one over.
INSTANTIATE_TEST_SUITE_P(Counts, SceneTextureFit,
                         ::testing::Values(FitCase{"all_units", 0, 0}, FitCase{"one_unit_too_many", 0, 1},
                                           FitCase{"units_of_the_demo_left", TEXTURE_UNITS_AFTER_SCENE_LOAD, 0},
                                           FitCase{"one_unit_of_the_demo_taken", TEXTURE_UNITS_AFTER_SCENE_LOAD,
                                                   1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
