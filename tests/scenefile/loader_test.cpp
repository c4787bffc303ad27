// The demo's own importer reads the scene file into the objects, counts and
// tags the generator wrote, and plays its show without a fatal stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/show_timeline.hpp"
#include "mesh/primitive.hpp"
#include "particles/plume.hpp"
#include "scene/scene_manager.hpp"
#include "support/gl_test.hpp"
#include "scene_file.hpp"
#include "volume/volume_box.hpp"

namespace veltrane::testing::scenefile {
namespace {

// Mars's expected world position, taken from the volume box's centre; the tests measure Mars's
// placement, the exhaust direction and the landing distance against it.
const glm::vec3 kMarsCentre(VOLUME_CENTRE);

class SceneFileLoad : public GlTest {
 protected:
  // The base SetUp runs before the load so the GL test setup is in place while the importer works,
  // and a failed import stops the test before its body dereferences the scene.
  void SetUp() override {
    GlTest::SetUp();
    manager_.load(built_scene_path().string());
    ASSERT_NE(manager_.current(), nullptr) << "the file did not import";
  }

  // Dereferences without a check; SetUp's assertion that a scene is current is what makes this
  // valid in every test body.
  Scene& scene() { return *manager_.current(); }

  // Searches each root's subtree in turn and returns the first match, so with repeated names the
  // earlier root wins; nullopt when no root holds the name.
  std::optional<Shared<SceneObject>> find(std::string_view name) {
    for (const auto& root : scene().objects) {
      if (auto found = root.read()->find_by_name(name)) return found;
    }
    return std::nullopt;
  }

  // Gathers the matches of every root into one vector, so its size reveals repeated names, as with
  // the single RocketPlume.
  std::vector<Shared<SceneObject>> find_all(std::string_view name) {
    std::vector<Shared<SceneObject>> found;
    for (const auto& root : scene().objects) root.read()->find_all_by_name(name, found);
    return found;
  }

  SceneManager manager_;
};

TEST_F(SceneFileLoad, YieldsTheGeneratedKinds) {
  EXPECT_EQ(manager_.textures.size(), 3u);
  EXPECT_EQ(manager_.materials.size(), 8u + 1u) << "the file's materials and the default one";
  EXPECT_EQ(manager_.meshes.size(), 6u);
  EXPECT_EQ(manager_.cameras.size(), 1u);
  EXPECT_EQ(manager_.scenes.size(), 1u);
  // Rocket and camera fly; the moon turns; the plume throttles down.
  EXPECT_EQ(manager_.position_animators.size(), 2u);
  EXPECT_EQ(manager_.rotation_animators.size(), 3u);
  EXPECT_EQ(manager_.scale_animators.size(), 1u);

  EXPECT_EQ(scene().camera_objects.size(), 1u);
  EXPECT_EQ(scene().directional_light_objects.size(), 1u);
  EXPECT_EQ(scene().point_light_objects.size(), 4u);
  EXPECT_EQ(scene().spot_light_objects.size(), 1u);
}

TEST_F(SceneFileLoad, FindsTheObjectsTheEffectsFollow) {
  const auto mars = find("Mars");
  ASSERT_TRUE(mars.has_value());
  // Column 3 of a glm matrix holds the translation, so world[3] is Mars's origin in world space.
  const glm::mat4 world = mars->read()->global_transform();
  EXPECT_LT(glm::distance(glm::vec3(world[3]), kMarsCentre), 1e-3f);
  ASSERT_NE(mars->read()->mesh, nullptr);
  // Mars's first primitive must arrive with 32-bit indices and every rocket primitive with 16-bit
  // ones, so the importer has to keep each primitive's own index type.
  EXPECT_EQ(mars->read()->mesh->primitives.at(0)->index_type, static_cast<GLenum>(GL_UNSIGNED_INT));
  ASSERT_NE(mars->read()->mesh->primitives.at(0)->material->albedo_texture, nullptr);

  EXPECT_EQ(find_all("RocketPlume").size(), 1u);
  const auto rocket = find("Rocket");
  ASSERT_TRUE(rocket.has_value());
  for (const auto& primitive : rocket->read()->mesh->primitives) {
    EXPECT_EQ(primitive->index_type, static_cast<GLenum>(GL_UNSIGNED_SHORT));
  }
}

TEST_F(SceneFileLoad, TagsTheHelpers) {
  const auto bounds = find("VolumeBounds");
  ASSERT_TRUE(bounds.has_value());
  // The bounds helper is drawn in no pass, the boulders only in the deferred geometry pass, and
  // the rocket in every pass.
  EXPECT_EQ(bounds->read()->render_pass, RenderPass::None);
  const auto boulders = find_all("Boulder");
  ASSERT_FALSE(boulders.empty());
  for (const auto& boulder : boulders) {
    EXPECT_EQ(boulder.read()->render_pass, RenderPass::DeferredPbrGeometryPass);
  }
  EXPECT_EQ(find("Rocket")->read()->render_pass, RenderPass::All);
}

// The whole show at the demo's fixed step: the camera stays well away from
// the full plume while it burns, the exhaust points at Mars while landing,
// and the rocket ends on the pad.
TEST_F(SceneFileLoad, PlaysTheShowAtTheFixedStep) {
  // at(0) throws if there is no plume; the test that finds the objects checks there is exactly
  // one.
  const auto plume = find_all("RocketPlume").at(0);
  const auto rocket = find("Rocket").value();
  float closest_full_plume = 1e9f;
  // Stepping from 1, t is the time after each update: step 60 gives t = 1.0 after sixty updates. t
  // is counted here rather than read from the scene, so it matches the scene's clock only while
  // FIXED_TIME_STEP is a sixtieth of a second.
  for (int step = 1; step <= SHOW_END_TIME * 60; ++step) {
    scene().update(FIXED_TIME_STEP);
    const float t = step / 60.0f;
    const glm::mat4 m = plume.read()->global_transform();
    // An axis column of length 0.8 or less marks the scaled-down plume; only the full plume's
    // distance from the eye is kept.
    const bool small = std::min({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                 glm::length(glm::vec3(m[2]))}) <= 0.8f;
    const bool emitting = particles::plume_emit_rate(t) > 0.0f;
    if (emitting && !small) {
      closest_full_plume = std::min(closest_full_plume, glm::distance(scene().eye_position, glm::vec3(m[3])));
    }
    if (t >= LANDING_BURN_TIME + 0.5f && t < TOUCHDOWN_TIME) {
      // The plume's local x axis in world space is the exhaust direction; normalising removes the
      // plume's scale.
      const glm::vec3 exhaust = glm::normalize(glm::vec3(m[0]));
      ASSERT_GT(glm::dot(exhaust, glm::normalize(kMarsCentre - glm::vec3(m[3]))), 0.9f) << "t = " << t;
    }
  }
  EXPECT_GT(closest_full_plume, 90.0f);
  const glm::vec3 landed = glm::vec3(rocket.read()->global_transform()[3]);
  EXPECT_NEAR(glm::distance(landed, kMarsCentre), 42.3f, 0.5f);
  EXPECT_NE(scene().view_project_matrix, glm::mat4(1.0f));
}

}  // namespace
}  // namespace veltrane::testing::scenefile
