// Files the mutation suite found to crash the loader, loaded in this process:
// each must be refused as an import failure, with the manager left empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostile/fixture.hpp"
#include "scene/scene_manager.hpp"
#include "support/case_name.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/temp_file.hpp"

namespace veltrane::testing::hostile {
namespace {

namespace fs = std::filesystem;

struct NestedCase {
  const char* sample;
  const char* where;  // JSON pointer of the value that nests
  std::size_t depth;
};

class DeeplyNestedDocument : public GlTest, public ::testing::WithParamInterface<NestedCase> {};

// The reader parses extras into its own values recursively: 100000 levels
// overflowed the stack.
TEST_P(DeeplyNestedDocument, IsAnImportFailure) {
  const auto& param = GetParam();
  const Fixture fixture = Fixture::read(fs::path(VELTRANE_SAMPLES_DIR) / param.sample);
  nlohmann::json document = fixture.json;
  document[nlohmann::json::json_pointer(param.where)] =
      Fixture::raw(std::string(param.depth, '[') + std::string(param.depth, ']'));
  const Bytes bytes = fixture.with_json(document);
  const auto path = test_temp_path("nested" + fs::path(param.sample).extension().string());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));

  LogCapture log;
  SceneManager manager;
  manager.load(path.string());
  EXPECT_TRUE(manager.materials.empty());
  EXPECT_TRUE(manager.scenes.empty());
  EXPECT_TRUE(log.contains("Error loading gltf file " + path.string() +
                           ". Error: the JSON document nests deeper than 512 levels"));
}

INSTANTIATE_TEST_SUITE_P(Files, DeeplyNestedDocument,
                         ::testing::Values(NestedCase{"Box.glb", "/nodes/0/extras", 100000},
                                           NestedCase{"Box.gltf", "/asset/extras", 100000},
                                           NestedCase{"BoxAnimated.glb", "/asset/extras", 513}),
                         [](const auto& info) {
                           return case_name(info.param.sample) + "_" + std::to_string(info.param.depth) + "_deep";
                         });

// Nesting that real documents use still loads.
TEST_F(GlTest, ModeratelyNestedExtrasLoad) {
  const Fixture fixture = Fixture::read(fs::path(VELTRANE_SAMPLES_DIR) / "Box.glb");
  nlohmann::json document = fixture.json;
  document["nodes"][0]["extras"] = Fixture::raw(std::string(500, '[') + std::string(500, ']'));
  const Bytes bytes = fixture.with_json(document);
  const auto path = test_temp_path("nested_ok.glb");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  SceneManager manager;
  manager.load(path.string());
  EXPECT_EQ(manager.scenes.size(), 1u);
}

}  // namespace
}  // namespace veltrane::testing::hostile
