// What the demo reads from its scene file: the named objects the effects
// follow, the features the importer uses (textures, both index sizes, one
// matrix node, render-pass tags, punctual lights, a perspective camera) and
// geometry that survives back-face culling.
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "scene_file.hpp"
#include "volume/volume_box.hpp"

namespace veltrane::testing::scenefile {
namespace {

// The volume box's centre, where the density ball (and so the planet) is.
const glm::vec3 kVolumeCentre(VOLUME_CENTRE);

// Loads the built scene file once for the suite, and every test reads that one model through
// model().
class SceneFileContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { model_ = new tinygltf::Model(load_model(built_scene_path())); }
  static void TearDownTestSuite() { delete model_; }
  static const tinygltf::Model& model() { return *model_; }

  static const std::vector<int>& scene_roots() { return model().scenes.at(0).nodes; }

 private:
  static inline tinygltf::Model* model_ = nullptr;
};

// Mars must be a single root whose world origin at time 0 is the volume centre. It needs over
// 20000 vertices between 40 and 45 units from that centre, and PNG base-colour and
// metallic-roughness images kept in the binary chunk.
TEST_F(SceneFileContent, MarsIsATexturedSphereAroundTheVolumeCentre) {
  const int mars = node_named(model(), "Mars");
  ASSERT_GE(mars, 0);
  EXPECT_EQ(std::count(scene_roots().begin(), scene_roots().end(), mars), 1);
  const Show show(model());
  const glm::mat4 world = show.world(mars, 0.0f);
  EXPECT_LT(glm::length(glm::vec3(world[3]) - kVolumeCentre), 1e-3f);

  const auto& primitive = model().meshes.at(model().nodes[mars].mesh).primitives.at(0);
  const auto positions = read_floats(model(), primitive.attributes.at("POSITION"));
  double min_radius = 1e9, max_radius = 0;
  for (std::size_t i = 0; i < positions.size(); i += 3) {
    // Each vertex is moved into world space with the node's transform at time 0 before its
    // distance is measured.
    const glm::vec3 p = glm::vec3(world * glm::vec4(positions[i], positions[i + 1], positions[i + 2], 1));
    const double r = glm::length(p - kVolumeCentre);
    min_radius = std::min(min_radius, r);
    max_radius = std::max(max_radius, r);
  }
  EXPECT_GE(min_radius, 40.0);
  EXPECT_LE(max_radius, 45.0);
  EXPECT_GT(positions.size() / 3, 20000u) << "too few vertices to look round";

  const auto& pbr = model().materials.at(primitive.material).pbrMetallicRoughness;
  for (int texture : {pbr.baseColorTexture.index, pbr.metallicRoughnessTexture.index}) {
    ASSERT_GE(texture, 0);
    const auto& image = model().images.at(model().textures.at(texture).source);
    EXPECT_EQ(image.mimeType, "image/png");
    EXPECT_GE(image.bufferView, 0) << "images live in the binary chunk";
    EXPECT_GE(image.width, 256);
    EXPECT_TRUE(image.component == 3 || image.component == 4);
  }
}

// There must be one RocketPlume node, listed once among the Rocket's direct children.
TEST_F(SceneFileContent, HasOneRocketPlumeUnderTheRocket) {
  ASSERT_EQ(nodes_named(model(), "RocketPlume").size(), 1u);
  const int rocket = node_named(model(), "Rocket");
  ASSERT_GE(rocket, 0);
  const auto& children = model().nodes[rocket].children;
  EXPECT_EQ(std::count(children.begin(), children.end(), node_named(model(), "RocketPlume")), 1);
}

// Every primitive must be indexed, and across all meshes the index types must be exactly 16-bit
// and 32-bit unsigned.
TEST_F(SceneFileContent, UsesBothIndexSizes) {
  std::set<int> types;
  for (const auto& mesh : model().meshes) {
    for (const auto& primitive : mesh.primitives) {
      ASSERT_GE(primitive.indices, 0) << mesh.name << ": the importer draws indexed primitives";
      types.insert(model().accessors.at(primitive.indices).componentType);
    }
  }
  EXPECT_EQ(types, (std::set<int>{TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT}));
}

// Exactly one node carries a matrix. glTF animates only translation, rotation and scale, so that
// node must have none of them and no channel targeting them.
TEST_F(SceneFileContent, PlacesExactlyOneNodeByMatrix) {
  int matrices = 0;
  const Show show(model());
  for (int i = 0; i < static_cast<int>(model().nodes.size()); ++i) {
    const auto& node = model().nodes[i];
    if (node.matrix.empty()) continue;
    ++matrices;
    EXPECT_TRUE(node.translation.empty() && node.rotation.empty() && node.scale.empty());
    EXPECT_FALSE(show.animated(i, "translation") || show.animated(i, "rotation") ||
                 show.animated(i, "scale"))
        << node.name << ": a matrix node cannot be animated";
  }
  EXPECT_EQ(matrices, 1);
}

// Every RenderPass tag must be exactly None or DeferredPbrGeometryPass, and each must appear at
// least once.
TEST_F(SceneFileContent, TagsHelpersWithKnownRenderPasses) {
  std::multiset<std::string> tags;
  for (const auto& node : model().nodes) {
    if (node.extras.Has("RenderPass")) tags.insert(node.extras.Get("RenderPass").Get<std::string>());
  }
  EXPECT_GE(tags.count("None"), 1u);
  EXPECT_GE(tags.count("DeferredPbrGeometryPass"), 1u);
  EXPECT_EQ(tags.size(), tags.count("None") + tags.count("DeferredPbrGeometryPass"));
}

// Lights are counted by type through each node's KHR_lights_punctual index. There must be one
// directional, at least two point and at least one spot, with at most six of any type. Every
// intensity must be positive and every spot's inner cone narrower than its outer one.
TEST_F(SceneFileContent, LightsFitTheLightingPass) {
  std::map<std::string, int> kinds;
  for (const auto& node : model().nodes) {
    const auto ext = node.extensions.find("KHR_lights_punctual");
    if (ext == node.extensions.end()) continue;
    const auto& light = model().lights.at(ext->second.Get("light").GetNumberAsInt());
    ++kinds[light.type];
    EXPECT_GT(light.intensity, 0.0) << light.name;
    if (light.type == "spot") EXPECT_LT(light.spot.innerConeAngle, light.spot.outerConeAngle);
  }
  EXPECT_EQ(kinds["directional"], 1);
  EXPECT_GE(kinds["point"], 2);
  EXPECT_GE(kinds["spot"], 1);
  for (const auto& [kind, count] : kinds) EXPECT_LE(count, 6) << kind << ": the lighting pass takes six";
}

// The one camera must be perspective at 16:9 with a positive near plane. Its far plane must be at
// least 1000 * sqrt(3) + 300, about 2032, which is past the sky box's corner about 1732 units
// away. Exactly one node may use it.
TEST_F(SceneFileContent, HasOnePerspectiveCameraReachingPastTheSkyBox) {
  ASSERT_EQ(model().cameras.size(), 1u);
  const auto& camera = model().cameras[0];
  ASSERT_EQ(camera.type, "perspective");
  EXPECT_NEAR(camera.perspective.aspectRatio, 16.0 / 9.0, 1e-6);
  EXPECT_GT(camera.perspective.znear, 0.0);
  // The sky box reaches 1000 units from the origin along each axis.
  EXPECT_GE(camera.perspective.zfar, 1000.0 * std::sqrt(3.0) + 300.0);
  int camera_nodes = 0;
  // Each node with a camera index adds 1.
  for (const auto& node : model().nodes) camera_nodes += node.camera >= 0;
  EXPECT_EQ(camera_nodes, 1);
}

// Back faces are culled, so every closed surface must wind counter-clockwise
// seen from outside: its signed volume is positive.
TEST_F(SceneFileContent, SurfacesWindOutwards) {
  for (const auto& mesh : model().meshes) {
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
      const auto& primitive = mesh.primitives[p];
      // Only triangle lists are checked.
      if (primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
      const auto positions = read_floats(model(), primitive.attributes.at("POSITION"));
      const auto indices = read_indices(model(), primitive.indices);
      double volume = 0.0;
      const auto at = [&](std::uint32_t i) {
        return glm::dvec3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
      };
      // Each triangle adds the signed volume of the tetrahedron it forms with the origin, dot(a,
      // cross(b, c)) / 6. Over a closed surface these sum to its enclosed volume wherever the
      // origin lies, positive when the winding faces out. Trailing indices that do not make a
      // whole triangle are skipped.
      for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        volume += glm::dot(at(indices[t]), glm::cross(at(indices[t + 1]), at(indices[t + 2]))) / 6.0;
      }
      EXPECT_GT(volume, 0.0) << mesh.name << " primitive " << p;
    }
  }
}

}  // namespace
}  // namespace veltrane::testing::scenefile
