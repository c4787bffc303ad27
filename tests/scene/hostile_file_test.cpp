// Broken and hostile files: each ends in a clear error or fatal stop that
// names the problem, never in an out-of-bounds access (the sanitizer build
// runs these too).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "gltf_builder/gltf_builder.hpp"
#include "scene/scene_manager.hpp"
#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/scene_file.hpp"

namespace veltrane {
namespace {

using testing::fatal_message;
using testing::write_temp_glb;
using tools::GltfBuilder;
using testing::LogCapture;

// A small document that uses every kind the loader reads.
GltfBuilder whole_document() {
  // Builds, in order, a texture with its image, a material using texture 0, a triangle mesh, a
  // perspective camera, two animation accessors, an animation, two nodes, a light and a scene. The
  // spoil lambdas below reach into these by index, so reordering these calls shifts the indices
  // and the expected messages.
  GltfBuilder b;
  b.solid_texture();
  tinygltf::Material material;
  material.pbrMetallicRoughness.baseColorTexture.index = 0;
  b.model.materials.push_back(material);
  b.triangle_mesh(0);
  b.perspective_camera();
  // The hostile cases address these key times as accessor 4 and the translations as accessor 5.
  // Two keys of VEC3 make six floats, enough for a linear sampler, while CUBICSPLINE needs three
  // values per key.
  const int times = b.floats({0, 1}, TINYGLTF_TYPE_SCALAR, 1);
  const int moves = b.floats({0, 0, 0, 1, 1, 1}, TINYGLTF_TYPE_VEC3, 3);
  b.animation(0, "translation", times, moves);
  const int body = b.node("Body");
  // Node 0 carries the mesh and node 1 the camera and light; these are the nodes the Mesh, Camera
  // and Light BeyondTheList messages name.
  b.model.nodes[0].mesh = 0;
  const int eye = b.node("Eye");
  b.model.nodes[1].camera = 0;
  b.light(eye, "point", {1, 1, 1}, 2);
  b.scene({body, eye});
  return b;
}

struct HostileCase {
  std::string name;
  std::function<void(GltfBuilder&)> spoil;
  std::string stop;  // the fatal stop's message, or empty when the import itself must fail
  // Lets googletest print a failing case by its name rather than as the raw bytes of a struct that
  // holds a std::function.
  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

class HostileFiles : public testing::GlTest, public ::testing::WithParamInterface<HostileCase> {};

// Guards the cases below: if the untouched document failed, every case would fail for a reason its
// spoil did not cause.
TEST_F(HostileFiles, TheUnspoiledDocumentLoads) {
  SceneManager manager;
  manager.load(write_temp_glb(whole_document(), "hostile_intact"));
  ASSERT_EQ(manager.scenes.size(), 1u);
  EXPECT_EQ(manager.scenes[0].point_light_objects.size(), 1u);
  EXPECT_EQ(manager.position_animators.size(), 1u);
}

// Indices upload only what their accessor counts, so primitives may share
// one large index view without nearing the upload limit.
TEST_F(HostileFiles, PrimitivesSharingOneLargeIndexViewLoad) {
  auto b = whole_document();
  // 2 << 20 shorts make a 4 MiB view. Each of the 600 primitives reads just 3 indices, 6 bytes, so
  // the load stays far under the 2048 MiB limit; charging the whole view to each primitive would
  // give 2400 MiB.
  const std::vector<std::uint16_t> indices(std::size_t(2) << 20, 0);
  const int view = b.view(indices.data(), indices.size() * sizeof(std::uint16_t));
  auto& primitives = b.model.meshes[0].primitives;
  primitives[0].indices = b.accessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3);
  // Fills the mesh to 600 primitives, each a copy of primitive 0 pointing at the same index
  // accessor.
  primitives.resize(600, primitives[0]);
  SceneManager manager;
  manager.load(write_temp_glb(b, "hostile_shared_index_view"));
  ASSERT_EQ(manager.meshes.size(), 1u);
  EXPECT_EQ(manager.meshes[0]->primitives.size(), 600u);
}

TEST_P(HostileFiles, EndInAStopThatNamesTheProblem) {
  auto b = whole_document();
  GetParam().spoil(b);
  const auto path = write_temp_glb(b, "hostile_" + GetParam().name);
  // Created before the manager so every line the load writes lands in the capture.
  const LogCapture log;
  SceneManager manager;
  // An empty stop selects the import-failure path: the load returns, builds no scene, and its last
  // log line is an error naming the file.
  if (GetParam().stop.empty()) {
    manager.load(path);
    EXPECT_TRUE(manager.scenes.empty());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().level, spdlog::level::err);
    // rfind at position 0 returns 0 exactly when the message starts with this prefix.
    EXPECT_EQ(log.lines().back().message.rfind("Error loading gltf file " + path + ". Error: ", 0), 0u);
    return;
  }
  // The comparison is exact, so the stop must carry every number the case lists.
  EXPECT_EQ(fatal_message([&] { manager.load(path); }), GetParam().stop);
}

// Each message is compared whole, with its numbers. In AccessorPastItsView, 30 + 3 × 12 = 66 bytes
// exceed the 36-byte view. In AccessorCountOverflow, 2^62 × 12 does not fit in 64 bits, yet the
// stop must still report a fit failure with the count as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFiles,
    ::testing::Values(
        HostileCase{"ViewPastItsBuffer", [](GltfBuilder& b) { b.model.bufferViews[0].byteLength = 4096; },
                    "Buffer view 0 (4096 bytes from 0) does not fit its buffer of 136 bytes"},
        HostileCase{"ViewOffsetPastItsBuffer",
                    [](GltfBuilder& b) { b.model.bufferViews[2].byteOffset = std::size_t(1) << 40; },
                    "Buffer view 2 (24 bytes from 1099511627776) does not fit its buffer of 136 bytes"},
        HostileCase{"AccessorPastItsView", [](GltfBuilder& b) { b.model.accessors[1].byteOffset = 30; },
                    "Accessor 1 (3 elements of 12 bytes from 30) does not fit its buffer view 1 of 36 bytes"},
        HostileCase{"AccessorCountOverflow",
                    [](GltfBuilder& b) { b.model.accessors[0].count = std::size_t(1) << 62; },
                    "Accessor 0 (4611686018427387904 elements of 12 bytes from 0) does not fit its buffer view 0 "
                    "of 36 bytes"},
        HostileCase{"MeshBeyondTheList", [](GltfBuilder& b) { b.model.nodes[0].mesh = 9; },
                    "Mesh 9 of node 0 does not exist"},
        HostileCase{"CameraBeyondTheList", [](GltfBuilder& b) { b.model.nodes[1].camera = 3; },
                    "Camera 3 of node 1 does not exist"},
        HostileCase{"RootNodeBeyondTheList", [](GltfBuilder& b) { b.model.scenes[0].nodes.push_back(40); },
                    "Node 40 does not exist"},
        HostileCase{"TextureSourceBeyondTheList", [](GltfBuilder& b) { b.model.textures[0].source = 5; },
                    "Image 5 of texture 0 does not exist"},
        HostileCase{"MaterialTextureBeyondTheList",
                    [](GltfBuilder& b) { b.model.materials[0].pbrMetallicRoughness.baseColorTexture.index = 4; },
                    "Material texture 4 does not exist"},
        HostileCase{"AnimationSamplerBeyondTheList",
                    [](GltfBuilder& b) { b.model.animations[0].channels[0].sampler = 2; },
                    "Animation sampler 2 does not exist"},
        HostileCase{"AnimationKeysOfIntegers",
                    [](GltfBuilder& b) {
                      // The times accessor keeps its SCALAR type but now declares bytes instead of
                      // floats.
                      b.model.accessors[4].componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
                    },
                    "Animation accessor 4 does not hold SCALAR floats"},
        HostileCase{"AnimationWithFewerValuesThanKeys", [](GltfBuilder& b) { b.model.accessors[5].count = 1; },
                    "Animation accessor 5 holds fewer values than key times"},
        HostileCase{"SplineWithOneOutputPerKey",
                    [](GltfBuilder& b) { b.model.animations[0].samplers[0].interpolation = "CUBICSPLINE"; },
                    "Animation accessor 5 holds 2 values for 2 key times; a CUBICSPLINE sampler needs three per "
                    "key time"},
        HostileCase{"UnknownInterpolation",
                    [](GltfBuilder& b) { b.model.animations[0].samplers[0].interpolation = "SMOOTH"; },
                    "Animation sampler 0 has the unknown interpolation \"SMOOTH\""},
        // The key values need a view before the channel's path is looked at.
        HostileCase{"WeightsChannelWithoutOutputView",
                    [](GltfBuilder& b) {
                      // Copies the key-times accessor and drops its buffer view (-1 means none).
                      // It then adds a sampler whose output is that copy, and a weights channel
                      // using sampler 1.
                      tinygltf::Accessor weights = b.model.accessors[4];
                      weights.bufferView = -1;
                      b.model.accessors.push_back(weights);
                      auto& animation = b.model.animations[0];
                      tinygltf::AnimationSampler sampler = animation.samplers[0];
                      // The copy was just appended, so its index is the last one.
                      sampler.output = static_cast<int>(b.model.accessors.size() - 1);
                      animation.samplers.push_back(sampler);
                      tinygltf::AnimationChannel channel = animation.channels[0];
                      channel.sampler = 1;
                      channel.target_path = "weights";
                      animation.channels.push_back(channel);
                    },
                    "No view for accessor"},
        HostileCase{"AnimationWithoutKeys", [](GltfBuilder& b) { b.model.accessors[4].count = 0; },
                    "An animation channel has no key times"},
        HostileCase{"LightBeyondTheList", [](GltfBuilder& b) { b.model.lights.clear(); },
                    "Light 0 of node 1 does not exist"},
        HostileCase{"ShortTranslation", [](GltfBuilder& b) { b.model.nodes[0].translation = {1, 2}; },
                    "Node 0 has a translation of 2 components"},
        HostileCase{"NodeThatIsItsOwnChild", [](GltfBuilder& b) { b.model.nodes[1].children = {1}; },
                    "Node 1 appears twice in the node hierarchy"},
        // A 4 MiB file whose 600 primitives each upload the same 4 MiB view.
        HostileCase{"PrimitivesSharingOneLargeView",
                    [](GltfBuilder& b) {
                      // 2^20 floats are 4 MiB. Each accessor counts only 3 VEC3 elements, yet the
                      // expected stop charges the whole view to every primitive: 600 × 4 MiB =
                      // 2400 MiB against the 2048 MiB limit.
                      const std::vector<float> zeros(std::size_t(1) << 20);
                      const int view = b.view(zeros.data(), zeros.size() * sizeof(float));
                      const int positions =
                          b.accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3);
                      auto& primitives = b.model.meshes[0].primitives;
                      primitives[0].attributes["POSITION"] = positions;
                      primitives.resize(600, primitives[0]);
                    },
                    "The meshes would upload 2400 MiB of vertex and index data, more than the 2048 MiB allowed"}),
    [](const auto& info) { return info.param.name; });

// Bytes of a written file changed afterwards.
class DamagedFiles : public testing::GlTest {
 protected:
  // Reads the whole written file so the truncation test can cut copies of it.
  static std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Truncates the file in place and returns its path, so the damaged bytes replace the good ones
  // under the same name.
  static std::string rewrite(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
    return path;
  }
  // Stricter than the parameterised check: the failed load must leave exactly one log line, the
  // import error, and no scene or material.
  void expect_import_error(const std::string& path) {
    const LogCapture log;
    SceneManager manager;
    manager.load(path);
    EXPECT_TRUE(manager.scenes.empty());
    EXPECT_TRUE(manager.materials.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message.rfind("Error loading gltf file " + path + ". Error: ", 0), 0u)
        << log.lines()[0].message;
  }
};

TEST_F(DamagedFiles, TruncatedAtEveryChunkBoundaryFailsTheImport) {
  const auto path = write_temp_glb(whole_document(), "truncated");
  const auto whole = bytes_of(path);
  // Cut points: empty; 11 bytes, one short of the 12-byte GLB header; 20, the header plus the
  // first chunk's 8-byte header with no chunk data; half the file; and all but the final byte.
  for (std::size_t keep : {std::size_t(0), std::size_t(11), std::size_t(20), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    expect_import_error(rewrite(path, std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(keep))));
  }
}

TEST_F(DamagedFiles, GarbageFailsTheImport) {
  const auto path = write_temp_glb(whole_document(), "garbage");
  std::vector<char> garbage(4096);
  // Deterministic filler, the same bytes on every run, so a failure reproduces.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
  expect_import_error(rewrite(path, garbage));
}

TEST_F(DamagedFiles, ImageViewPastItsBufferFailsTheImport) {
  auto b = whole_document();
  // A bad image view must end as a logged import error, not as a fatal stop like the buffer-view
  // cases above.
  testing::put_first_image_in_view_past_its_buffer(b);
  expect_import_error(write_temp_glb(b, "image_view"));
}

}  // namespace
}  // namespace veltrane
