/*
 * Checks what one SceneManager::load leaves behind for small documents built in code or written as
 * text: the nine debug count lines, textures with their units and mipmaps, materials including the
 * appended default, cameras, animators, and the bindings of nodes to them. Documents come from
 * GltfBuilder and are written to temporary files before each load. A LogCapture made before the
 * load collects the manager's log lines. The animator tests then set time directly and read
 * current_value to check STEP, LINEAR and CUBICSPLINE sampling and the view stride.
 */
#include "scene/scene_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/duration.hpp"
#include "gltf_builder/gltf_builder.hpp"
#include "support/fatal_expect.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"
#include "support/scene_file.hpp"
#include "support/temp_file.hpp"

namespace veltrane {
namespace {

using testing::write_temp_glb;
using tools::GltfBuilder;
using testing::LogCapture;

class SceneManagerTest : public testing::GlTest {
 protected:
  // Filters the capture to one level of the scene manager's own logger, leaving out lines from
  // other loggers.
  std::vector<std::string> manager_lines(const LogCapture& log, spdlog::level::level_enum level) const {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
      if (line.logger == "veltrane::scene::scene_manager" && line.level == level) out.push_back(line.message);
    return out;
  }
};

TEST_F(SceneManagerTest, LogsTheNineCountsInLoadOrder) {
  GltfBuilder b;
  b.solid_texture();
  b.solid_texture();
  // The file holds three materials; after the load the manager holds four, because the default
  // material is appended.
  b.model.materials.resize(3);
  b.triangle_mesh(0);
  b.perspective_camera();
  const int node = b.node("A");
  b.model.nodes[0].mesh = 0;
  b.scene({node});
  // The second scene's root is node 1, so both scenes are built while current_scene stays at the
  // first.
  b.scene({b.node("B")});
  const LogCapture log;
  SceneManager manager;
  manager.load(write_temp_glb(b, "counts"));
  EXPECT_EQ(manager_lines(log, spdlog::level::debug),
            (std::vector<std::string>{"Buffers: 1", "Images: 2", "Nodes: 2", "Textures: 2", "Materials: 3",
                                      "Meshes: 1", "Cameras: 1", "Animations: 0", "Scenes: 2"}));
  EXPECT_EQ(manager.textures.size(), 2u);
  EXPECT_EQ(manager.materials.size(), 4u);
  EXPECT_EQ(manager.meshes.size(), 1u);
  EXPECT_EQ(manager.cameras.size(), 1u);
  EXPECT_EQ(manager.scenes.size(), 2u);
  EXPECT_EQ(manager.current_scene, 0u);
}

TEST_F(SceneManagerTest, DefaultMaterialComesLastAndServesPrimitivesWithoutOne) {
  GltfBuilder b;
  b.triangle_mesh();
  SceneManager manager;
  manager.load(write_temp_glb(b, "default_material"));
  ASSERT_EQ(manager.materials.size(), 1u);
  // With no file materials the default is the only one, so back() is it.
  const auto& material = *manager.materials.back();
  EXPECT_EQ(material.albedo, glm::vec4(1.0f));
  EXPECT_FLOAT_EQ(material.ao, 0.1f);
  EXPECT_FLOAT_EQ(material.roughness, 0.5f);
  EXPECT_FLOAT_EQ(material.metalness, 0.5f);
  EXPECT_FALSE(material.albedo_texture);
  EXPECT_FALSE(material.metalness_roughness_texture);
  // The triangle's primitive names no material and shares the default material's pointer.
  EXPECT_EQ(manager.meshes[0]->primitives[0]->material, manager.materials.back());
}

TEST_F(SceneManagerTest, TexturesTakeConsecutiveUnitsWithMipmapsAndMaterialsShareThem) {
  GltfBuilder b;
  b.solid_texture();
  b.solid_texture();
  b.solid_texture();
  tinygltf::Material material;
  material.pbrMetallicRoughness.baseColorTexture.index = 2;
  material.pbrMetallicRoughness.metallicRoughnessTexture.index = 2;
  material.pbrMetallicRoughness.baseColorFactor = {0.5, 0.25, 1, 1};
  b.model.materials.push_back(material);
  b.model.materials.emplace_back();
  // NEXT_TEXTURE_UNIT is a shared counter. Reading it before the load lets the test expect units
  // first, first + 1 and first + 2, whatever earlier tests took.
  const auto first = NEXT_TEXTURE_UNIT.load();
  SceneManager manager;
  manager.load(write_temp_glb(b, "units"));
  ASSERT_EQ(manager.textures.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(manager.textures[i]->unit(), first + i);
    GLint level1_width = 0;
    glGetTextureLevelParameteriv(manager.textures[i]->handle(), 1, GL_TEXTURE_WIDTH, &level1_width);
    EXPECT_EQ(level1_width, 1) << "mipmap level 1 of a 2x2 image";
  }
  const auto& m = *manager.materials[0];
  // Both slots of material 0 point to the same texture object, not to copies.
  EXPECT_EQ(m.albedo_texture, manager.textures[2]);
  EXPECT_EQ(m.metalness_roughness_texture, manager.textures[2]);
  EXPECT_EQ(m.albedo, glm::vec4(0.5f, 0.25f, 1, 1));
  // glTF defaults of a material without a metallic-roughness block.
  const auto& plain = *manager.materials[1];
  // Unlike the default material, whose roughness and metalness are 0.5, a file material left empty
  // gets 1 for both.
  EXPECT_EQ(plain.albedo, glm::vec4(1.0f));
  EXPECT_FLOAT_EQ(plain.roughness, 1.0f);
  EXPECT_FLOAT_EQ(plain.metalness, 1.0f);
  EXPECT_FLOAT_EQ(plain.ao, 0.1f);
}

TEST_F(SceneManagerTest, FailedImportLogsOneErrorAndCreatesNothing) {
  const LogCapture log;
  const auto first = NEXT_TEXTURE_UNIT.load();
  SceneManager manager;
  // Records the GL calls made during the load; a failed import must issue none.
  testing::GlCallRecorder calls;
  manager.load("/nonexistent/scene.glb");
  EXPECT_TRUE(calls.calls().empty());
  const auto errors = manager_lines(log, spdlog::level::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Error loading gltf file /nonexistent/scene.glb. Error: ", 0), 0u) << errors[0];
  EXPECT_TRUE(manager.scenes.empty());
  EXPECT_TRUE(manager.materials.empty());
  EXPECT_EQ(manager.current(), nullptr);
  // The counter is back where it started, so a failed import reserves no texture units.
  EXPECT_EQ(NEXT_TEXTURE_UNIT.load(), first);
}

TEST_F(SceneManagerTest, AnimationChannelsBecomeAnimatorsAndMorphWeightsAreSkipped) {
  GltfBuilder b;
  b.node("Target");
  b.node("Other");
  b.scene({0, 1});
  const int times = b.floats({0, 1}, TINYGLTF_TYPE_SCALAR, 1);
  const int positions = b.floats({0, 0, 0, 2, 4, 6}, TINYGLTF_TYPE_VEC3, 3);
  const int rotations = b.floats({0, 0, 0, 1, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC4, 4);
  const int weights = b.floats({0, 1}, TINYGLTF_TYPE_SCALAR, 1);
  // Each channel gets its own sampler over the shared key times. Scale targets node 1; every other
  // path targets node 0.
  auto add_animation = [&](std::vector<std::pair<std::string, int>> channels) {
    tinygltf::Animation animation;
    for (const auto& [path, output] : channels) {
      tinygltf::AnimationSampler sampler;
      sampler.input = times;
      sampler.output = output;
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel channel;
      channel.sampler = static_cast<int>(animation.samplers.size() - 1);
      channel.target_node = path == "scale" ? 1 : 0;
      channel.target_path = path;
      animation.channels.push_back(channel);
    }
    b.model.animations.push_back(animation);
  };
  add_animation({{"translation", positions}, {"weights", weights}, {"rotation", rotations}});
  // The second animation adds a second translation on node 0, giving two position animators.
  add_animation({{"translation", positions}, {"scale", positions}});
  const LogCapture log;
  SceneManager manager;
  manager.load(write_temp_glb(b, "animations"));
  // Of all info lines only the skip notice appears, once, for the weights channel.
  EXPECT_EQ(manager_lines(log, spdlog::level::info),
            std::vector<std::string>{"MorphTargetWeights not supported. Skipping..."});
  ASSERT_EQ(manager.position_animators.size(), 2u);
  ASSERT_EQ(manager.rotation_animators.size(), 1u);
  ASSERT_EQ(manager.scale_animators.size(), 1u);
  const auto position = manager.position_animators[0].read();
  EXPECT_EQ(position->scene_object_index, 0u);
  EXPECT_EQ(position->in_buffer, (std::vector<float>{0, 1}));
  EXPECT_EQ(position->out_buffer[1], glm::vec3(2, 4, 6));
  EXPECT_FLOAT_EQ(position->min_time, 0.0f);
  EXPECT_FLOAT_EQ(position->max_time, 1.0f);
  EXPECT_FLOAT_EQ(position->time, 0.0f);
  const auto rotation = manager.rotation_animators[0].read();
  // The second rotation key is (0, 0, 1, 0) in x, y, z, w order, a half turn about z.
  EXPECT_FLOAT_EQ(rotation->out_buffer[1].z, 1.0f);
  EXPECT_FLOAT_EQ(rotation->out_buffer[1].w, 0.0f);
  EXPECT_EQ(manager.scale_animators[0].read()->scene_object_index, 1u);

  // The node binds the first translation channel in file order.
  const auto target = manager.scenes[0].objects[0].read();
  ASSERT_TRUE(target->position_animator);
  // Node 0 has two translation animators to choose from; it keeps animator 0, from the first
  // animation.
  EXPECT_TRUE(target->position_animator->same_as(manager.position_animators[0]));
  // The scale channel targets node 1, so node 0 gets no scale animator.
  EXPECT_FALSE(target->scale_animator);
}

// Each camera takes the projection values it holds itself.
TEST_F(SceneManagerTest, CamerasTakeTheirOwnValuesAndStopAtTheFirstUpdate) {
  const auto path = testing::test_temp_path("cameras.gltf");
  std::ofstream(path) << R"({"asset":{"version":"2.0"},"cameras":[)"
                         R"({"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}},)"
                         R"({"type":"perspective","perspective":{"yfov":0.8,"znear":0.1,"aspectRatio":1.5,"zfar":0}}],)"
                         R"("nodes":[{"name":"Eye","camera":1}],"scenes":[{"nodes":[0]}]})";
  SceneManager manager;
  manager.load(path.string());
  ASSERT_EQ(manager.cameras.size(), 2u);
  // Camera 0 gives neither aspectRatio nor zfar, so it takes the loader's fallbacks of 1.7777778
  // and 2100; camera 1 keeps its own 1.5 and 0.
  EXPECT_FLOAT_EQ(manager.cameras[0]->aspect_ratio, 1.7777778f);
  EXPECT_FLOAT_EQ(manager.cameras[0]->far, 2100.0f);
  EXPECT_FLOAT_EQ(manager.cameras[1]->aspect_ratio, 1.5f);
  EXPECT_FLOAT_EQ(manager.cameras[1]->far, 0.0f);
  ASSERT_EQ(manager.scenes.size(), 1u);
  // A zero far plane loads without complaint and stops only when the scene updates.
  EXPECT_EQ(testing::fatal_message([&] { manager.scenes[0].update(FIXED_TIME_STEP); }),
            "The far plane distance cannot be below zero, found: 0");
}

TEST_F(SceneManagerTest, AnimatorsSampleAsTheirSamplersInterpolate) {
  GltfBuilder b;
  b.node("Target");
  b.scene({0});
  const int times = b.floats({0, 2}, TINYGLTF_TYPE_SCALAR, 1);
  b.animation(0, "translation", times, b.floats({1, 0, 0, 3, 0, 0}, TINYGLTF_TYPE_VEC3, 3));
  b.model.animations.back().samplers[0].interpolation = "STEP";
  // (in-tangent, value, out-tangent) per key; the last out-tangent is zero.
  b.animation(0, "scale", times,
              b.floats({0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0}, TINYGLTF_TYPE_VEC3, 3));
  // The data holds six VEC3s for two keys. Key 1's in-tangent is zero, so only key 0's out-tangent
  // (1, 0, 0) bends the curve, and only in x.
  b.model.animations.back().samplers[0].interpolation = "CUBICSPLINE";
  b.animation(0, "rotation", times, b.floats({0, 0, 0, 1, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC4, 4));
  SceneManager manager;
  manager.load(write_temp_glb(b, "interpolations"));
  ASSERT_EQ(manager.position_animators.size(), 1u);
  ASSERT_EQ(manager.scale_animators.size(), 1u);
  ASSERT_EQ(manager.rotation_animators.size(), 1u);
  auto position = manager.position_animators[0].write();
  auto scale = manager.scale_animators[0].write();
  auto rotation = manager.rotation_animators[0].write();
  EXPECT_EQ(position->interpolation, Interpolation::Step);
  EXPECT_EQ(scale->interpolation, Interpolation::CubicSpline);
  EXPECT_EQ(rotation->interpolation, Interpolation::Linear) << "a sampler that names none is linear";
  EXPECT_EQ(scale->out_buffer.size(), 6u);
  EXPECT_FLOAT_EQ(scale->max_time, 2.0f);

  // Setting time directly puts all three animators halfway between the keys at 0 and 2.
  position->time = scale->time = rotation->time = 1.0f;
  // STEP keeps key 0's value (1, 0, 0) until time 2.
  EXPECT_EQ(position->current_value(), glm::vec3(1, 0, 0));
  // Midway: 0.5 x 1 + 0.125 x 2 x (1, 0, 0) + 0.5 x 3.
  EXPECT_EQ(scale->current_value(), glm::vec3(2.25f, 2, 2));
  // Linear rotation halfway from identity to a half turn about z gives z = sin 45°, about 0.7071.
  EXPECT_NEAR(rotation->current_value().z, 0.70710677f, 1e-6f);
  // Advancing by 5 carries time past max_time 2; both animators then give their last key's value.
  position->advance(5.0f);
  scale->advance(5.0f);
  EXPECT_EQ(position->current_value(), glm::vec3(3, 0, 0));
  EXPECT_EQ(scale->current_value(), glm::vec3(3, 3, 3)) << "the last value, not its out-tangent";
}

TEST_F(SceneManagerTest, AnimationDataHonoursTheViewStride) {
  GltfBuilder b;
  b.node("Target");
  b.scene({0});
  const int times = b.floats({0, 1}, TINYGLTF_TYPE_SCALAR, 1);
  // Two positions interleaved with a padding float: stride 16.
  const std::vector<float> interleaved = {1, 2, 3, -1, 4, 5, 6, -1};
  // Stride 16: each 12-byte VEC3 is followed by a 4-byte pad, so element 1 starts at byte 16 and
  // reads (4, 5, 6). Reading the floats tightly packed would give (-1, 4, 5).
  const int view = b.view(interleaved.data(), interleaved.size() * 4, 16);
  const int positions = b.accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 2);
  b.animation(0, "translation", times, positions);
  SceneManager manager;
  manager.load(write_temp_glb(b, "stride"));
  ASSERT_EQ(manager.position_animators.size(), 1u);
  EXPECT_EQ(manager.position_animators[0].read()->out_buffer[1], glm::vec3(4, 5, 6));
}

}  // namespace
}  // namespace veltrane
