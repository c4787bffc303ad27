#include <gtest/gtest.h>

#include <string>

#include "application/application.hpp"
#include "buffer/texture.hpp"
#include "main/demo.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/program_run.hpp"
#include "support/working_directory.hpp"

namespace veltrane {
namespace {

// The scene load keeps TEXTURE_UNITS_AFTER_SCENE_LOAD units free for the rest
// of the assembly: a figure below what the assembly takes would let a scene
// through whose last textures end up past the context's units.
class DemoAssembly : public testing::GlTest {};

TEST_F(DemoAssembly, TakesTheTextureUnitsTheSceneLoadLeavesFree) {
  const testing::WorkingDirectory assets(testing::asset_root());
  auto app = Application::create(64, 64);
  const testing::LogCapture log;
  const auto first = NEXT_TEXTURE_UNIT.load();
  auto demo = Demo::assemble(app);
  ASSERT_TRUE(demo) << demo.error().report();

  std::uint64_t scene_textures = 0;
  bool counted = false;
  for (const auto& line : log.lines()) {
    if (line.logger == "veltrane::scene::scene_manager" && line.message.starts_with("Textures: ")) {
      scene_textures = std::stoull(line.message.substr(10));
      counted = true;
    }
  }
  ASSERT_TRUE(counted) << "the load logs its texture count";
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load() - first - scene_textures, TEXTURE_UNITS_AFTER_SCENE_LOAD);
}

}  // namespace
}  // namespace veltrane
