// Where the files a document names are looked for: inside the scene file's
// folder, with `.` and `..` of the joined path resolved by name, never in the
// working directory.

#include "gltf/folder_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gltf/gltf_import.hpp"
#include "support/temp_file.hpp"
#include "support/working_directory.hpp"

namespace veltrane::gltf {
namespace {

using veltrane::testing::test_temp_path;
using veltrane::testing::WorkingDirectory;

// Each case gives the scene's folder and the uri the document names; an empty path marks a
// refusal, whose text must match the innermost message of the error exactly.
struct FolderCase {
  const char* name;
  const char* folder;
  const char* uri;
  const char* path;  // the file read, or empty when the uri is refused
  const char* refusal;
};

class PathInFolder : public ::testing::TestWithParam<FolderCase> {};

// The messages after the assertions are streamed only when an assertion fails, so the error is
// read only when a path was expected and the value only when a refusal was expected.
TEST_P(PathInFolder, ResolvesInsideTheFolderOrRefusesWithTheUri) {
  const auto& param = GetParam();
  const auto path = path_in_folder(param.folder, param.uri);
  if (*param.path != '\0') {
    ASSERT_TRUE(path.has_value()) << path.error().innermost();
    EXPECT_EQ(*path, param.path);
  } else {
    ASSERT_FALSE(path.has_value()) << *path;
    EXPECT_EQ(path.error().innermost(), param.refusal);
  }
}

// Worked cases: from res/scene, "../scene/sub/a.png" climbs to res and comes straight back into
// scene, so it is kept, while "../other/a.png" ends in a sibling and is refused. From "../res",
// "../res/a.png" stays inside, but "../../res/a.png" goes above the folder first and is refused
// even though it ends at a folder of the same name. An empty folder is the working directory, so
// "." stays "." and "../a.png" is refused. Each refusal begins with the uri as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathInFolder,
    ::testing::Values(
        FolderCase{"PlainName", "res/scene", "a.png", "res/scene/a.png", ""},
        FolderCase{"Subfolder", "res/scene", "sub/a.png", "res/scene/sub/a.png", ""},
        FolderCase{"DotsAndDoubledSlashes", "res/scene", "./sub//./a.png", "res/scene/sub/a.png", ""},
        FolderCase{"DownAndBackUp", "res/scene", "sub/../a.png", "res/scene/a.png", ""},
        FolderCase{"WorkingDirectory", "", "sub/a.png", "sub/a.png", ""},
        FolderCase{"RootFolder", "/", "a.png", "/a.png", ""},
        FolderCase{"FolderItself", "", ".", ".", ""},
        FolderCase{"UpAndBackIntoTheFolder", "res/scene", "../scene/sub/a.png", "res/scene/sub/a.png", ""},
        FolderCase{"FolderAboveTheWorkingDirectory", "../res", "../res/a.png", "../res/a.png", ""},
        FolderCase{"OneLevelUp", "res/scene", "../a.png", "", "../a.png leaves the folder of the scene file"},
        FolderCase{"IntoASiblingFolder", "res/scene", "../other/a.png", "",
                   "../other/a.png leaves the folder of the scene file"},
        FolderCase{"PastAFolderAboveTheWorkingDirectory", "../res", "../../res/a.png", "",
                   "../../res/a.png leaves the folder of the scene file"},
        FolderCase{"DownThenTwoUp", "res/scene", "sub/../../a.png", "",
                   "sub/../../a.png leaves the folder of the scene file"},
        FolderCase{"UpFromTheWorkingDirectory", "", "../a.png", "", "../a.png leaves the folder of the scene file"},
        FolderCase{"Absolute", "res/scene", "/etc/a.png", "",
                   "/etc/a.png is an absolute path, outside the folder of the scene file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file at the root keeps "/" as its folder, which path_in_folder joins to "/a.png"; a bare name
// gives the empty folder, the working-directory case above.
TEST(FolderOf, IsWhatComesBeforeTheLastSlash) {
  EXPECT_EQ(folder_of("res/models/final/final.glb"), "res/models/final");
  EXPECT_EQ(folder_of("final.glb"), "");
  EXPECT_EQ(folder_of("/final.glb"), "/");
}

// The reader looks for a name in the working directory when the scene's
// folder does not hold it; that is outside the folder too.
TEST(FolderFiles, NeverLookInTheWorkingDirectory) {
  // Layout: root/data.bin beside root/scene/scene.gltf, whose only buffer names data.bin by a
  // relative uri.
  const auto root = test_temp_path("working_directory");
  std::filesystem::create_directories(root / "scene");
  std::ofstream(root / "data.bin", std::ios::binary) << "abcd";
  std::ofstream(root / "scene/scene.gltf", std::ios::binary)
      << R"({"asset":{"version":"2.0"},"buffers":[{"uri":"data.bin","byteLength":4}]})";
  // With root as the working directory, a lookup there would find root/data.bin, so a failure here
  // shows the reader did not look there.
  const WorkingDirectory here(root);
  std::string error;
  // The import fails, and the message names scene/data.bin, the path inside the scene's folder.
  EXPECT_FALSE(import_file("scene/scene.gltf", error).has_value());
  EXPECT_NE(error.find("scene/data.bin cannot be opened: No such file or directory"), std::string::npos)
      << error;

  // The same name beside the scene file is read.
  std::filesystem::rename(root / "data.bin", root / "scene/data.bin");
  // After the move the same import succeeds, and the buffer holds the four bytes written above.
  const auto imported = import_file("scene/scene.gltf", error);
  ASSERT_TRUE(imported.has_value()) << error;
  EXPECT_EQ(imported->model.buffers[0].data, (std::vector<unsigned char>{'a', 'b', 'c', 'd'}));
}

}  // namespace
}  // namespace veltrane::gltf
