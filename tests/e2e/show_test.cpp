/*
 * Runs the built program end to end in the XServer helper with the software_gl environment and
 * checks what it prints and how it exits. One test starts the real scene, sends Escape, and checks
 * every output line's layout and the order of the start-up messages. The parameterized test writes
 * a bad scene file into a SceneFolder and checks for status 1, the error chain and no render loop.
 * The bad files are built with GltfBuilder when a case runs and are passed in as bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "gltf_builder/gltf_builder.hpp"
#include "support/scene_file.hpp"
#include "support/program_run.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using tools::GltfBuilder;

// A last line without a newline is kept; an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A working folder whose res/models/final/final.glb holds the given bytes
// (or no file at all), with a FIFO of the given name beside it (or none).
class SceneFolder {
 public:
  explicit SceneFolder(const std::optional<std::string>& bytes, const char* fifo = nullptr) {
    // The process id and the test name keep apart the folders of concurrent runs and of different
    // tests.
    root_ = fs::temp_directory_path() /
            ("veltrane-scene-" + std::to_string(::getpid()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "res/models/final");
    if (bytes) std::ofstream(root_ / "res/models/final/final.glb", std::ios::binary) << *bytes;
    // A failing mkfifo is recorded as a failure, but the case still runs.
    if (fifo) EXPECT_EQ(::mkfifo((root_ / "res/models/final" / fifo).c_str(), 0600), 0);
  }
  ~SceneFolder() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Show, StartsUpWithItsLogLinesInOrderAndExitsOnEscape) {
  ASSERT_TRUE(fs::exists(asset_root() / "res/models/final/final.glb"));
  XServer x(1920, 1080);
  ProgramRun run(program_path(), asset_root(), software_gl(x.display_setting()));
  ASSERT_TRUE(run.wait_for_output("Starting render loop...", 300s)) << run.out() << run.err();
  ASSERT_TRUE(run.send_key("Escape"));
  ASSERT_EQ(run.wait(300s), 0) << run.err();

  // Each line needs a timestamp to the millisecond with its zone offset, then an INFO or WARN tag,
  // or a DEBUG tag followed by a number in parentheses and a name such as veltrane with a colon.
  const std::regex line_layout(
      R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}[+-]\d{4}\] (\[INFO\] |\[WARN\] |\[DEBUG\] \(\d+\) [\w:]+: ).*)");
  const std::vector<std::string> expected = {
      "[INFO] Starting application",
      "[INFO] OpenGL version: 4.6",
      "[INFO] Loading scenes using gltf",
      "[INFO] Loaded scenes",
      "[INFO] Loading models...",
      "[INFO] Done loading models!",
      "[INFO] Initializing particle system",
      "[INFO] Initialized particle system",
      "veltrane: Setting up Stars Shader...",
      "veltrane: Setting up rendering pipeline",
      "veltrane: Set up rendering pipeline",
      "[INFO] Starting render loop...",
      "[INFO] Application exit",
  };
  // next walks the expected list. A line containing the awaited entry moves it on and other lines
  // are passed over, so extra lines may come between entries, but two swapped entries leave next
  // short.
  std::size_t next = 0;
  for (const auto& line : lines_of(run.out())) {
    EXPECT_TRUE(std::regex_match(line, line_layout)) << line;
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  }
  EXPECT_EQ(next, expected.size()) << "missing or out of order: " << expected[std::min(next, expected.size() - 1)]
                                   << "\n" << run.out();
}

struct BadSceneCase {
  const char* name;
  // The scene file's bytes (none: no file), made when the test runs.
  std::optional<std::string> (*bytes)();
  const char* error_log;  // expected on the error stream before the report, or empty
  const char* cause;      // the stop's message
  const char* fifo;       // a FIFO made beside the scene file, or none
};

class BadScene : public ::testing::TestWithParam<BadSceneCase> {};

TEST_P(BadScene, EndsWithACleanReportAndStatusOne) {
  const auto& param = GetParam();
  // bytes() is called here, inside the test, so any failure it records belongs to this case.
  SceneFolder folder(param.bytes(), param.fifo);
  XServer x(640, 480);
  ProgramRun run(program_path(), folder.root(), software_gl(x.display_setting()));
  ASSERT_EQ(run.wait(300s), 1) << run.out() << run.err();
  const auto err = run.err();
  if (*param.error_log) EXPECT_NE(err.find(param.error_log), std::string::npos) << err;
  // cause is matched as the start of the first cause line, so too_many_textures checks only the
  // opening of its message.
  EXPECT_NE(err.find(std::string("Error: catch unwind failed\n\nCaused by:\n    ") + param.cause),
            std::string::npos)
      << err;
  EXPECT_EQ(run.out().find("Starting render loop..."), std::string::npos);
}

// A missing sample is recorded as a failure, and the case still runs with empty bytes.
std::optional<std::string> box_sample() {
  const fs::path path = fs::path(VELTRANE_SAMPLES_DIR) / "Box.glb";
  EXPECT_TRUE(fs::exists(path)) << "the sample " << path << " is missing";
  return read_bytes(path);
}

// A valid file with a node but no scene.
std::optional<std::string> without_scene() {
  GltfBuilder b;
  b.node("Mars");
  // write_temp_glb writes the model to a temporary file, which is read back so that SceneFolder
  // can put the bytes in place.
  return read_bytes(write_temp_glb(b, "without_scene"));
}

// A valid file whose image is the FIFO "pipe.png" beside it.
std::optional<std::string> naming_a_fifo() {
  GltfBuilder b;
  // The relative uri resolves beside final.glb, where SceneFolder makes the FIFO of that name. The
  // expected log shows the loader refuses it as not a regular file.
  tinygltf::Image image;
  image.uri = "pipe.png";
  b.model.images.push_back(image);
  b.scene({b.node("Mars")});
  return read_bytes(write_temp_glb(b, "naming_a_fifo"));
}

// A small valid file whose thousand textures share one 1x1 image.
std::optional<std::string> thousand_textures() {
  GltfBuilder b;
  // The 1000 textures plus the 19 units already taken give the 1019 named in the expected message.
  b.textures_of_one_image(1000);
  b.scene({b.node("Mars")});
  return read_bytes(write_temp_glb(b, "thousand_textures"));
}

// The corrupt case gives its length, 15, so that the zero bytes inside the literal are kept rather
// than ending it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadScene,
    ::testing::Values(
        BadSceneCase{"missing", [] { return std::optional<std::string>(); },
                     "[ERROR] Error loading gltf file res/models/final/final.glb. Error: ",
                     "no scene to show: the scene file could not be imported or holds no scene", nullptr},
        BadSceneCase{"corrupt", [] { return std::optional(std::string("glTF\x02\0\0\0garbage", 15)); },
                     "[ERROR] Error loading gltf file res/models/final/final.glb. Error: ",
                     "no scene to show: the scene file could not be imported or holds no scene", nullptr},
        BadSceneCase{"without_scene", without_scene, "",
                     "no scene to show: the scene file could not be imported or holds no scene", nullptr},
        BadSceneCase{"without_mars", box_sample, "",
                     "the current scene holds no object named \"Mars\"", nullptr},
        BadSceneCase{"too_many_textures", thousand_textures,
                     "[ERROR] The 1000 textures would bring the texture units in use to 1019 with the 19 taken",
                     "The 1000 textures would bring the texture units in use to 1019 with the 19 taken after the "
                     "load, more than the ", nullptr},
        BadSceneCase{"naming_a_fifo", naming_a_fifo,
                     "[ERROR] Error loading gltf file res/models/final/final.glb. Error: File read error : "
                     "res/models/final/pipe.png : res/models/final/pipe.png is not a regular file",
                     "no scene to show: the scene file could not be imported or holds no scene", "pipe.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
