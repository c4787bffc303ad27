/*
 * Tests Scene::update, which takes the view, projection and view-projection matrices and the eye
 * position from the first camera object in post-order, and writes the light objects into fixed
 * arrays in world space. SceneFixture pairs a GltfBuilder document with a manager holding one
 * camera record and builds the scene from both. Impossible states, such as a singular camera
 * transform or a listed object lacking its camera or light, must stop with a logged fatal message.
 */
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gltf_builder/gltf_builder.hpp"
#include "scene/scene_manager.hpp"
#include "support/fatal_expect.hpp"
#include "support/glm_expect.hpp"
#include "support/log_capture.hpp"

namespace veltrane {
namespace {

using testing::expect_near;
using testing::fatal_message;
using tools::GltfBuilder;

constexpr float MATRIX_TOLERANCE = 1e-4f;  // inverses and products of several transforms

// A document, a manager with one camera record, and the scene built from them.
struct SceneFixture {
  GltfBuilder b;
  SceneManager manager;

  SceneFixture() { manager.cameras.push_back(std::make_shared<const Camera>(Camera{1.0f, 1.5f, 0.5f, 50.0f})); }
  int camera_node(const std::string& name, std::vector<int> children = {}) {
    const int n = b.node(name, std::move(children));
    b.model.nodes[static_cast<std::size_t>(n)].camera = 0;
    return n;
  }
  // Each call appends a scene and builds from the last one, so earlier scenes in the document play
  // no part.
  Scene build(std::vector<int> roots) {
    b.scene(std::move(roots));
    return Scene::from_gltf(b.model, b.model.scenes.back(), manager);
  }
};

// Until update runs, the matrices are identity, the eye sits at the origin and the spot-light
// slots are dark.
TEST(SceneUpdate, BeforeTheFirstUpdateEverythingIsIdentityAndZero) {
  SceneFixture f;
  const Scene scene = f.build({f.camera_node("Eye")});
  EXPECT_EQ(scene.view_matrix, glm::mat4(1));
  EXPECT_EQ(scene.project_matrix, glm::mat4(1));
  EXPECT_EQ(scene.view_project_matrix, glm::mat4(1));
  EXPECT_EQ(scene.eye_position, glm::vec3(0));
  for (const auto& light : scene.spot_lights) EXPECT_EQ(light.intensity, glm::vec3(0));
}

// Rig holds Eye and both carry the camera, and post-order puts Eye first. Eye's world is Rig's T *
// R times Eye's T * S. The quarter turn about y takes (0, 0, 5) to (5, 0, 0), and adding (1, 2, 0)
// puts the eye at (6, 2, 0). The scale of 3 moves no origin, but it still enters the inverted
// view.
TEST(SceneUpdate, ViewComesFromTheFirstCameraInPostOrderIncludingItsParent) {
  SceneFixture f;
  const int eye = f.camera_node("Eye");
  f.b.model.nodes[static_cast<std::size_t>(eye)].translation = {0, 0, 5};
  f.b.model.nodes[static_cast<std::size_t>(eye)].scale = {3, 3, 3};
  const int rig = f.camera_node("Rig", {eye});
  f.b.model.nodes[static_cast<std::size_t>(rig)].translation = {1, 2, 0};
  // glTF stores quaternions as x, y, z, w, so this is a quarter turn about y.
  f.b.model.nodes[static_cast<std::size_t>(rig)].rotation = {0, 0.70710677, 0, 0.70710677};
  Scene scene = f.build({rig});
  ASSERT_EQ(scene.camera_objects.size(), 2u);
  scene.update(FIXED_TIME_STEP);

  const glm::mat4 world = glm::translate(glm::mat4(1), {1, 2, 0}) *
                          glm::rotate(glm::mat4(1), glm::radians(90.0f), {0, 1, 0}) *
                          glm::translate(glm::mat4(1), {0, 0, 5}) * glm::scale(glm::mat4(1), glm::vec3(3));
  expect_near(scene.view_matrix, glm::inverse(world), MATRIX_TOLERANCE);
  expect_near(scene.eye_position, glm::vec3(world[3]));
  expect_near(scene.eye_position, {6, 2, 0});
  expect_near(scene.project_matrix, Camera{1.0f, 1.5f, 0.5f, 50.0f}.perspective(), MATRIX_TOLERANCE);
  expect_near(scene.view_project_matrix, scene.project_matrix * scene.view_matrix, MATRIX_TOLERANCE);
}

// With no camera object, the matrices keep their identity start.
TEST(SceneUpdate, SceneWithoutCameraKeepsItsMatrices) {
  SceneFixture f;
  Scene scene = f.build({f.b.node("Nothing")});
  scene.update(FIXED_TIME_STEP);
  EXPECT_EQ(scene.view_matrix, glm::mat4(1));
  EXPECT_EQ(scene.view_project_matrix, glm::mat4(1));
}

TEST(SceneUpdate, StopsOnStatesThatMustNotOccur) {
  const testing::LogCapture log;
  {
    SceneFixture f;
    const int eye = f.camera_node("Flat");
    // A zero y scale makes the camera's world matrix singular.
    f.b.model.nodes[static_cast<std::size_t>(eye)].scale = {1, 0, 1};
    Scene scene = f.build({eye});
    EXPECT_EQ(fatal_message([&] { scene.update(FIXED_TIME_STEP); }), "Could not invert view matrix!");
  }
  {
    SceneFixture f;
    Scene scene = f.build({f.b.node("Plain")});
    // Listing a plain object by hand as a camera or spot light object reaches states that the
    // build never makes.
    scene.camera_objects.push_back(scene.objects[0]);
    EXPECT_EQ(fatal_message([&] { scene.update(FIXED_TIME_STEP); }), "Active camera scene object has no camera!");
  }
  {
    SceneFixture f;
    Scene scene = f.build({f.b.node("Plain")});
    scene.spot_light_objects.push_back(scene.objects[0]);
    EXPECT_EQ(fatal_message([&] { scene.update(FIXED_TIME_STEP); }),
              "Spot light scene object has no spot light! What?");
  }
  for (const char* message : {"Could not invert view matrix!", "Active camera scene object has no camera!",
                              "Spot light scene object has no spot light! What?"})
    EXPECT_TRUE(log.contains(message)) << message;
}

// Seven suns with intensities 1 to 7 fill six slots, so the seventh is dropped. The lamps take
// point slots 0 and 1, with lamp 1 at (1, 2, 3) and red times 5, while slots 2 to 5 stay dark.
TEST(SceneUpdate, WorldLightsTakeTheFirstSixAndLeaveTheRestDark) {
  SceneFixture f;
  std::vector<int> roots;
  for (int i = 0; i < 7; ++i) {
    roots.push_back(f.b.node("Sun" + std::to_string(i)));
    f.b.light(roots.back(), "directional", {1, 1, 1}, i + 1.0);
  }
  for (int i = 0; i < 2; ++i) {
    roots.push_back(f.b.node("Lamp" + std::to_string(i)));
    f.b.model.nodes.back().translation = {double(i), 2, 3};
    f.b.light(roots.back(), "point", {1, 0, 0}, 5);
  }
  Scene scene = f.build(roots);
  scene.update(FIXED_TIME_STEP);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(scene.directional_lights[i].intensity, glm::vec3(float(i + 1)));
  expect_near(scene.point_lights[1].position, {1, 2, 3});
  EXPECT_EQ(scene.point_lights[1].intensity, glm::vec3(5, 0, 0));
  for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(scene.point_lights[i].intensity, glm::vec3(0)) << i;
}

// Both suns turn the same way, so the far one's translation must not change its direction. The
// spot takes its position from its translation and its direction from the turned -z. Its outer
// angle is expected at pi/4, with no cone set by the test.
TEST(SceneUpdate, LightDirectionsIgnoreTranslation) {
  SceneFixture f;
  const int at_origin = f.b.node("Here");
  const int far_away = f.b.node("There");
  for (int n : {at_origin, far_away}) {
    f.b.model.nodes[static_cast<std::size_t>(n)].rotation = {0.70710677, 0, 0, 0.70710677};
    f.b.light(n, "directional", {1, 1, 1}, 1);
  }
  f.b.model.nodes[static_cast<std::size_t>(far_away)].translation = {100, -50, 7};
  const int spot = f.b.node("Spot");
  f.b.model.nodes[static_cast<std::size_t>(spot)].translation = {1, 2, 3};
  f.b.model.nodes[static_cast<std::size_t>(spot)].rotation = {0, 0.70710677, 0, 0.70710677};
  f.b.light(spot, "spot", {1, 1, 1}, 1);
  Scene scene = f.build({at_origin, far_away, spot});
  scene.update(FIXED_TIME_STEP);
  // A quarter turn about x takes -z to +y.
  expect_near(scene.directional_lights[0].direction, {0, 1, 0});
  expect_near(scene.directional_lights[1].direction, {0, 1, 0});
  // A quarter turn about y takes -z to -x.
  expect_near(scene.spot_lights[0].direction, {-1, 0, 0});
  expect_near(scene.spot_lights[0].position, {1, 2, 3});
  EXPECT_FLOAT_EQ(scene.spot_lights[0].outer_angle, 0.7853982f);
}

}  // namespace
}  // namespace veltrane
