/*
 * Loads each glTF sample model in both its binary and its text form. It checks the nine debug
 * count lines the scene manager logs and the manager's material, mesh and scene totals, or else
 * the exact fatal stop a sample must end in. Three more tests check which animation channels and
 * vertex attributes particular samples keep or skip. Every loaded scene is then stepped a few
 * times.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scene/scene_manager.hpp"
#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::fatal_message;
using testing::LogCapture;

// Keeps only the scene manager's debug lines, which the test expects to be exactly the nine
// counts; lines from other loggers or at other levels are dropped.
std::vector<std::string> count_lines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.lines())
    if (line.logger == "veltrane::scene::scene_manager" && line.level == spdlog::level::debug)
      out.push_back(line.message);
  return out;
}

struct Sample {
  std::string model;
  // buffers, images, nodes, textures, materials, meshes, cameras, animations, scenes
  std::array<int, 9> counts;
  std::string stop;  // the fatal stop the load ends with, if any
};

class Samples : public testing::GlTest,
                public ::testing::WithParamInterface<std::tuple<Sample, std::string>> {
 protected:
  // The path of a file of tests/data/gltf-samples; a missing one fails the test by name.
  static std::string sample_path(const std::string& file) {
    const std::string path = std::string(VELTRANE_SAMPLES_DIR) + "/" + file;
    // EXPECT rather than ASSERT lets the test go on after naming the missing sample.
    EXPECT_TRUE(std::filesystem::exists(path)) << "the sample " << path << " is missing";
    return path;
  }
};

TEST_P(Samples, LoadWithTheirCountsOrStopAsTheyMust) {
  const auto& [sample, extension] = GetParam();
  const std::string path = sample_path(sample.model + extension);
  const LogCapture log;
  SceneManager manager;
  // A sample with a stop never reaches the count checks, so its counts stay empty.
  if (!sample.stop.empty()) {
    EXPECT_EQ(fatal_message([&] { manager.load(path); }), sample.stop);
    return;
  }
  manager.load(path);
  static constexpr const char* NAMES[] = {"Buffers", "Images",  "Nodes",      "Textures", "Materials",
                                          "Meshes",  "Cameras", "Animations", "Scenes"};
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < 9; ++i) expected.push_back(fmt::format("{}: {}", NAMES[i], sample.counts[i]));
  EXPECT_EQ(count_lines(log), expected);
  // One more than the file declares, because the loader appends its default material after the
  // file's own.
  EXPECT_EQ(manager.materials.size(), static_cast<std::size_t>(sample.counts[4] + 1));
  EXPECT_EQ(manager.meshes.size(), static_cast<std::size_t>(sample.counts[5]));
  EXPECT_EQ(manager.scenes.size(), static_cast<std::size_t>(sample.counts[8]));
  // Every scene survives a few steps of updates.
  for (int step = 0; step < 3; ++step)
    for (auto& scene : manager.scenes) scene.update(FIXED_TIME_STEP);
}

// Combine runs each of the seven samples from both .glb and .gltf, making fourteen instances.
INSTANTIATE_TEST_SUITE_P(
    Models, Samples,
    ::testing::Combine(
        ::testing::Values(Sample{"Box", {1, 0, 2, 0, 1, 1, 0, 0, 1}, ""},
                          Sample{"BoxAnimated", {1, 0, 4, 0, 2, 2, 0, 1, 1}, ""},
                          Sample{"Cameras", {}, "Orthographic camera not supported"},
                          Sample{"SimpleMorph", {2, 0, 1, 0, 0, 1, 0, 1, 1}, ""},
                          Sample{"SimpleSkin", {4, 0, 3, 0, 0, 1, 0, 1, 1}, ""},
                          Sample{"SimpleSparseAccessor", {1, 0, 1, 0, 0, 1, 0, 0, 1}, ""},
                          Sample{"TriangleWithoutIndices", {1, 0, 1, 0, 0, 1, 0, 0, 1}, ""}),
        ::testing::Values(".glb", ".gltf")),
    [](const auto& info) {
      // Names instances such as BoxGlb and BoxGltf, so both forms of a model sort side by side.
      return std::get<0>(info.param).model + (std::get<1>(info.param) == ".glb" ? "Glb" : "Gltf");
    });

TEST_F(Samples, BoxAnimatedPlaysItsChannels) {
  SceneManager manager;
  manager.load(sample_path("BoxAnimated.glb"));
  EXPECT_EQ(manager.rotation_animators.size(), 1u);
  EXPECT_EQ(manager.position_animators.size(), 1u);
}

TEST_F(Samples, SimpleMorphSkipsItsWeightsChannel) {
  const LogCapture log;
  SceneManager manager;
  manager.load(sample_path("SimpleMorph.glb"));
  // The load goes on; only the unsupported channel is dropped, with an info line.
  EXPECT_TRUE(log.contains("MorphTargetWeights not supported. Skipping..."));
}

TEST_F(Samples, SimpleSkinSkipsJointsAndWeights) {
  const LogCapture log;
  SceneManager manager;
  manager.load(sample_path("SimpleSkin.glb"));
  EXPECT_TRUE(log.contains("Joints are not supported! Skipping..."));
  EXPECT_TRUE(log.contains("Weights are not supported! Skipping..."));
}

}  // namespace
}  // namespace veltrane
