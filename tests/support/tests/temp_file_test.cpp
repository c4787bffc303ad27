// Files that tests write into the temporary folder are gone when the test
// ends. The test runs itself again as a child process, which writes the
// files; they must be gone once the child's test has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gltf_builder/gltf_builder.hpp"
#include "support/program_run.hpp"
#include "support/scene_file.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* CHILD_SETTING = "VELTRANE_TEMP_FILE_TEST_CHILD";

// In the child: writes a scene file and a folder with a file, names them on
// the standard output and checks that they are there while the test runs.
void write_files_and_name_them() {
  tools::GltfBuilder b;
  b.scene({b.node("Left")});
  const fs::path scene = write_temp_glb(b, "left_behind");
  const fs::path folder = test_temp_path("left_behind_folder");
  fs::create_directories(folder / "inner");
  std::ofstream(folder / "inner" / "file.txt") << "text";
  EXPECT_TRUE(fs::exists(scene));
  EXPECT_TRUE(fs::exists(folder / "inner" / "file.txt"));
  std::printf("\nwrote %s\nwrote %s\n", scene.c_str(), folder.c_str());
}

TEST(TestTempFiles, AreRemovedWhenTheTestEnds) {
  if (std::getenv(CHILD_SETTING) != nullptr) return write_files_and_name_them();
  ProgramRun child(test_executable(), fs::current_path(), current_test_alone(CHILD_SETTING));
  ASSERT_EQ(child.wait(120s), 0) << child.out() << child.err();

  std::vector<fs::path> written;
  std::istringstream lines(child.out());
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("wrote ")) written.emplace_back(line.substr(6));
  ASSERT_EQ(written.size(), 2u) << child.out();
  for (const auto& path : written) EXPECT_FALSE(fs::exists(path)) << path << " is left behind";
}

}  // namespace
}  // namespace veltrane::testing
