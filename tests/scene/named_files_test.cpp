// The files a scene names besides itself: only regular files smaller than
// 2 GiB inside the scene file's folder are read, an image that cannot be read
// fails the import, and nothing waits on a FIFO or takes in a device.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include "file_watch.hpp"
#include "scene/scene_manager.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/temp_file.hpp"

namespace veltrane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LogCapture;

// A 1x1 RGBA PNG of the colour (10, 20, 30, 255).
const std::vector<unsigned char> PNG = {
    137, 80, 78, 71,  13, 10, 26,  10,  0,   0,  0,   13,  73,  72,  68,  82,  0,  0,   0,  1,  0,   0,  0, 1,
    8,   6,  0,  0,   0,  31, 21,  196, 137, 0,  0,   0,   13,  73,  68,  65,  84, 120, 156, 99, 224, 18, 145, 251,
    15,  0,  1,  164, 1,  60, 147, 139, 14,  183, 0,  0,   0,   0,   73,  69,  78, 68,  174, 66, 96,  130};

void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A scene file in folder "scene" of a temporary root, beside which lies a
// real PNG that no scene in the folder may read.
struct SceneFolder {
  fs::path root = veltrane::testing::test_temp_path("named_files");
  fs::path folder = root / "scene";
  fs::path outside_png = root / "outside.png";
  fs::path scene = folder / "scene.gltf";

  SceneFolder() {
    fs::create_directories(folder);
    write_file(outside_png, PNG);
  }
};

constexpr const char* ASSET = R"("asset":{"version":"2.0"})";

// How a document names the file.
enum class NamedAs { Image, TextureImage, Buffer, ScenePath };

std::string document_naming(NamedAs as, const std::string& uri) {
  switch (as) {
    case NamedAs::Image: return fmt::format(R"({{{},"images":[{{"uri":"{}"}}]}})", ASSET, uri);
    case NamedAs::TextureImage:
      return fmt::format(R"({{{},"images":[{{"uri":"{}"}}],"textures":[{{"source":0}}],)"
                         R"("materials":[{{"pbrMetallicRoughness":{{"baseColorTexture":{{"index":0}}}}}}]}})",
                         ASSET, uri);
    case NamedAs::Buffer: return fmt::format(R"({{{},"buffers":[{{"uri":"{}","byteLength":4}}]}})", ASSET, uri);
    case NamedAs::ScenePath: break;
  }
  return {};
}

// What the load may do to the refused file: anything (it is no file one can
// read), open it but read nothing, or not even open it.
enum class Touch { Any, OpenOnly, None };

struct Named {
  std::string uri;     // as the document writes it
  fs::path file;       // the refused file
  std::string reason;  // what the Error line says of it
};

struct RefusedCase {
  const char* name;
  NamedAs as;
  Named (*make)(const SceneFolder&);
  Touch touch;
};

Named directory(const SceneFolder& s) {
  fs::create_directory(s.folder / "dir");
  return {"dir", s.folder / "dir", (s.folder / "dir").string() + " is not a regular file"};
}
Named fifo(const SceneFolder& s) {
  const auto path = s.folder / "pipe";
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return {"pipe", path, path.string() + " is not a regular file"};
}
Named link_to_a_device(const SceneFolder& s) {
  fs::create_symlink("/dev/zero", s.folder / "zero");
  return {"zero", "/dev/zero", (s.folder / "zero").string() + " is not a regular file"};
}
Named missing(const SceneFolder& s) {
  const auto path = s.folder / "absent.png";
  return {"absent.png", path, path.string() + " cannot be opened: No such file or directory"};
}
Named climb_out(const SceneFolder& s) {
  return {"../outside.png", s.outside_png, "../outside.png leaves the folder of the scene file"};
}
Named percent_encoded_climb_out(const SceneFolder& s) {
  return {"..%2Foutside.png", s.outside_png, "../outside.png leaves the folder of the scene file"};
}
Named absolute(const SceneFolder& s) {
  return {s.outside_png.string(), s.outside_png,
          s.outside_png.string() + " is an absolute path, outside the folder of the scene file"};
}
// A file of `Bytes` that takes no room on disk.
template <std::uintmax_t Bytes>
Named sparse(const SceneFolder& s) {
  const auto path = s.folder / "huge.png";
  write_file(path, PNG);
  fs::resize_file(path, Bytes);
  return {"huge.png", path, path.string() + " is 2 GiB or larger"};
}

class RefusedFiles : public testing::GlTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFiles, FailTheImportWithTheirReasonAndAreNotRead) {
  const auto& param = GetParam();
  const SceneFolder s;
  const Named named = param.make(s);
  std::string path = named.file.string();
  if (param.as != NamedAs::ScenePath) {
    write_text(s.scene, document_naming(param.as, named.uri));
    path = s.scene.string();
  }
  std::optional<testing::AccessWatch> watch;
  if (param.touch != Touch::Any) watch.emplace(named.file);
  const bool is_fifo = fs::is_fifo(named.file);

  const LogCapture log;
  SceneManager manager;
  {
    // A load that waits on the FIFO is let go after a while, so that the test
    // fails instead of hanging.
    std::optional<testing::FifoRelease> release;
    if (is_fifo) release.emplace(named.file, 10s);
    manager.load(path);
    if (release) EXPECT_FALSE(release->had_to_release()) << "the load waited on the FIFO";
  }

  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  const auto& line = lines[0];
  EXPECT_EQ(line.level, spdlog::level::err);
  EXPECT_EQ(line.logger, "veltrane::scene::scene_manager");
  EXPECT_THAT(line.message, ::testing::StartsWith("Error loading gltf file " + path + ". Error: "));
  EXPECT_THAT(line.message, ::testing::HasSubstr(named.reason));
  EXPECT_TRUE(manager.textures.empty());
  EXPECT_TRUE(manager.materials.empty());
  EXPECT_TRUE(manager.scenes.empty());
  if (watch) {
    EXPECT_FALSE(watch->read()) << named.file << " was read";
    if (param.touch == Touch::None) EXPECT_FALSE(watch->opened()) << named.file << " was opened";
  }
  // The refused size was never taken in: a file read or allocated whole would
  // have raised the peak far above this.
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 1L << 20) << "peak resident KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFiles,
    ::testing::Values(RefusedCase{"DirectoryAsImage", NamedAs::Image, directory, Touch::Any},
                      RefusedCase{"DirectoryAsBuffer", NamedAs::Buffer, directory, Touch::Any},
                      RefusedCase{"FifoAsImage", NamedAs::Image, fifo, Touch::OpenOnly},
                      RefusedCase{"FifoAsBuffer", NamedAs::Buffer, fifo, Touch::OpenOnly},
                      RefusedCase{"LinkToADeviceAsImage", NamedAs::Image, link_to_a_device, Touch::Any},
                      RefusedCase{"MissingImageThatNoTextureUses", NamedAs::Image, missing, Touch::Any},
                      RefusedCase{"MissingImageThatATextureUses", NamedAs::TextureImage, missing, Touch::Any},
                      RefusedCase{"ImageOutsideTheFolder", NamedAs::Image, climb_out, Touch::None},
                      RefusedCase{"BufferOutsideTheFolder", NamedAs::Buffer, climb_out, Touch::None},
                      RefusedCase{"PercentEncodedClimbOutOfTheFolder", NamedAs::Image, percent_encoded_climb_out,
                                  Touch::None},
                      RefusedCase{"AbsolutePathToAnImage", NamedAs::Image, absolute, Touch::None},
                      RefusedCase{"SparseImageOver2GiB", NamedAs::Image, sparse<std::uintmax_t(3) << 30>,
                                  Touch::OpenOnly},
                      // The image decoder takes an int length, one byte short of this.
                      RefusedCase{"SparseImageOfExactly2GiB", NamedAs::Image, sparse<std::uintmax_t(1) << 31>,
                                  Touch::OpenOnly},
                      RefusedCase{"SceneFileThatIsADirectory", NamedAs::ScenePath, directory, Touch::Any},
                      RefusedCase{"SceneFileThatIsAFifo", NamedAs::ScenePath, fifo, Touch::OpenOnly},
                      RefusedCase{"SparseSceneFileOver2GiB", NamedAs::ScenePath, sparse<std::uintmax_t(3) << 30>,
                                  Touch::OpenOnly}),
    [](const auto& info) { return std::string(info.param.name); });

class FilesInTheFolder : public testing::GlTest {};

// Key times (0, 1) and translations (0, 0, 0), (2, 4, 6) as little-endian
// floats.
std::vector<unsigned char> key_frames() {
  const std::vector<float> floats = {0, 1, 0, 0, 0, 2, 4, 6};
  std::vector<unsigned char> bytes(floats.size() * sizeof(float));
  std::memcpy(bytes.data(), floats.data(), bytes.size());
  return bytes;
}

TEST_F(FilesInTheFolder, SubfoldersPercentEncodedNamesAndLinksLoad) {
  const SceneFolder s;
  fs::create_directories(s.folder / "sub");
  write_file(s.folder / "sub/key frames.bin", key_frames());
  write_file(s.folder / "sub/tex.png", PNG);
  // A link inside the folder is the user's own, wherever it leads.
  fs::create_symlink(s.outside_png, s.folder / "sub/link.png");
  write_text(s.scene, fmt::format(R"({{{},"buffers":[{{"uri":"sub/key%20frames.bin","byteLength":32}}],)"
                                  R"("bufferViews":[{{"buffer":0,"byteLength":8}},)"
                                  R"({{"buffer":0,"byteOffset":8,"byteLength":24}}],)"
                                  R"("accessors":[{{"bufferView":0,"componentType":5126,"count":2,)"
                                  R"("type":"SCALAR","min":[0],"max":[1]}},)"
                                  R"({{"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}}],)"
                                  R"("animations":[{{"samplers":[{{"input":0,"output":1}}],)"
                                  R"("channels":[{{"sampler":0,"target":{{"node":0,"path":"translation"}}}}]}}],)"
                                  R"("images":[{{"uri":"sub/./tex.png"}},{{"uri":"sub/../sub/link.png"}}],)"
                                  R"("textures":[{{"source":0}},{{"source":1}}],)"
                                  R"("nodes":[{{"name":"Mars"}}],"scenes":[{{"nodes":[0]}}]}})",
                                  ASSET));
  const LogCapture log;
  SceneManager manager;
  manager.load(s.scene.string());
  EXPECT_TRUE(log.contains("Buffers: 1"));
  EXPECT_TRUE(log.contains("Images: 2"));
  EXPECT_EQ(manager.textures.size(), 2u);
  ASSERT_EQ(manager.position_animators.size(), 1u);
  EXPECT_EQ(manager.position_animators[0].read()->out_buffer[1], glm::vec3(2, 4, 6));
  EXPECT_EQ(manager.scenes.size(), 1u);
}

}  // namespace
}  // namespace veltrane
