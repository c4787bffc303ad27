// The generator is deterministic: every run writes the same bytes as the
// file that the build made, whichever compiler built the generator, and a
// run that cannot write leaves nothing behind and says so.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene_file.hpp"
#include "support/fnv1a.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing::scenefile {
namespace {

const std::filesystem::path kGenerator = VELTRANE_SCENE_GEN_PATH;

std::vector<char> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int generate(const std::filesystem::path& out) {
  const int status =
      std::system(("'" + kGenerator.string() + "' '" + out.string() + "' 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SceneFileGenerator, EveryRunWritesTheBuiltBytes) {
  const auto dir = test_temp_path("scene_gen_runs");
  ASSERT_EQ(generate(dir / "a" / "final.glb"), 0);
  ASSERT_EQ(generate(dir / "b" / "final.glb"), 0);
  const auto built = bytes_of(built_scene_path());
  ASSERT_GT(built.size(), 1000u);
  EXPECT_TRUE(bytes_of(dir / "a" / "final.glb") == built);
  EXPECT_TRUE(bytes_of(dir / "b" / "final.glb") == built);
  EXPECT_FALSE(std::filesystem::exists(dir / "a" / "final.glb.partial"));
}

// The bytes every build makes (sha256 4af1a062...07882): a compiler that
// fused floating-point operations or evaluated a call's arguments in another
// order would write others. A new scene changes the numbers here.
TEST(SceneFileGenerator, BuiltBytesAreTheSameWhicheverCompilerBuiltIt) {
  const auto built = bytes_of(built_scene_path());
  EXPECT_EQ(built.size(), 5621596u);
  EXPECT_EQ(fnv1a(built), 0x7ccd8411ec891995u);
}

TEST(SceneFileGenerator, FailsWithoutLeavingAFileWhenItCannotWrite) {
  const auto dir = test_temp_path("scene_gen_blocked");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "res") << "a file where a folder is needed";
  EXPECT_EQ(generate(dir / "res" / "final.glb"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "res" / "final.glb"));
}

}  // namespace
}  // namespace veltrane::testing::scenefile
