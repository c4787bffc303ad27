// The show that the file's animation plays, checked against the program's
// effect timeline: emission in the main and the landing burn with collisions
// late in the landing, the small plume set while the plume is scaled to 0.8
// or less, close-ups during the coast, and a camera that keeps far enough
// from the big plume for the particles to stay cheap to draw.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "core/show_timeline.hpp"
#include "particles/plume.hpp"
#include "scene_file.hpp"
#include "volume/volume_box.hpp"

namespace veltrane::testing::scenefile {
namespace {

const glm::vec3 kMarsCentre(VOLUME_CENTRE);
// One step of a sixtieth of a second, the rate at which the loader test plays the show.
constexpr float kStep = 1.0f / 60.0f;

// Emission as the particle script switches it.
bool emitting(float t) { return particles::plume_emit_rate(t) > 0.0f; }

// The model is read once for the whole suite and freed after it; every test builds its own Show
// from it, which works because SetUpTestSuite runs before any fixture is made, and so before
// show_'s initialiser dereferences model_.
class SceneFileShow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { model_ = new tinygltf::Model(load_model(built_scene_path())); }
  static void TearDownTestSuite() { delete model_; }

  // node_named gives -1 for a missing or repeated name, so these assertions demand each of the
  // four names exactly once, and the Camera node must carry a camera.
  void SetUp() override {
    rocket_ = node_named(*model_, "Rocket");
    plume_ = node_named(*model_, "RocketPlume");
    camera_ = node_named(*model_, "Camera");
    mars_ = node_named(*model_, "Mars");
    ASSERT_GE(rocket_, 0);
    ASSERT_GE(plume_, 0);
    ASSERT_GE(camera_, 0);
    ASSERT_GE(mars_, 0);
    ASSERT_GE(model_->nodes[camera_].camera, 0);
  }

  // The particle script's test: a plume axis of length 0.8 or less.
  bool small_plume(float t) const {
    const glm::mat4 m = show_.world(plume_, t);
    for (int c = 0; c < 3; ++c) {
      if (glm::length(glm::vec3(m[c])) <= 0.8f) return true;
    }
    return false;
  }

  // Taken as the largest local x among the mesh's positions, which equals the radius in world
  // units only for a sphere centred on its origin and placed without scaling.
  float mars_radius() const {
    const auto& primitive = model_->meshes.at(model_->nodes[mars_].mesh).primitives.at(0);
    const auto& accessor = model_->accessors.at(primitive.attributes.at("POSITION"));
    return static_cast<float>(accessor.maxValues.at(0));
  }

  // An integer counter gives t = i times kStep without summed rounding error; the steps start at t
  // = 0 and end at the last one not past SHOW_END_TIME.
  void for_each_step(const std::function<void(float)>& check) const {
    for (int i = 0; i * kStep <= SHOW_END_TIME; ++i) check(i * kStep);
  }

  static inline tinygltf::Model* model_ = nullptr;
  Show show_{*model_};
  int rocket_ = -1, plume_ = -1, camera_ = -1, mars_ = -1;
};

TEST_F(SceneFileShow, RocketWaitsForIgnitionAndEndsOnThePad) {
  const glm::vec3 start = show_.world_position(rocket_, 0.0f);
  EXPECT_LT(glm::distance(show_.world_position(rocket_, IGNITION_TIME), start), 1e-4f);
  EXPECT_GT(glm::distance(show_.world_position(rocket_, 12.0f), start), 1.0f);

  const glm::vec3 landed = show_.world_position(rocket_, TOUCHDOWN_TIME);
  EXPECT_NEAR(glm::distance(landed, kMarsCentre), mars_radius(), 1.0f);
  EXPECT_LT(glm::distance(show_.world_position(rocket_, SHOW_END_TIME), landed), 1e-4f);
  EXPECT_GT(glm::distance(show_.world_position(rocket_, 50.0f), landed), 5.0f);
}

TEST_F(SceneFileShow, PlumeIsFullDuringTheMainBurnAndSmallForPartOfTheLanding) {
  int small_steps = 0;
  for_each_step([&](float t) {
    if (t > IGNITION_TIME && t <= CUTOFF_TIME) EXPECT_FALSE(small_plume(t)) << "t = " << t;
    // Each bool adds 0 or 1, so small_steps counts landing steps with the small plume; the
    // assertion below turns it into seconds, which needs more than 60 steps.
    if (emitting(t) && t >= LANDING_BURN_TIME) small_steps += small_plume(t);
  });
  EXPECT_GT(small_steps * kStep, 1.0f) << "the small plume set should show for a while";
  EXPECT_FALSE(small_plume(LANDING_BURN_TIME));
}

TEST_F(SceneFileShow, LandingExhaustPointsAtMarsAndReachesTheGroundOnceCollisionsAreOn) {
  float lowest = 1e9f;
  for_each_step([&](float t) {
    if (t < LANDING_BURN_TIME || t >= TOUCHDOWN_TIME) return;
    const glm::mat4 m = show_.world(plume_, t);
    const glm::vec3 exhaust = glm::normalize(glm::vec3(m[0]));
    const glm::vec3 to_mars = glm::normalize(kMarsCentre - glm::vec3(m[3]));
    EXPECT_GT(glm::dot(exhaust, to_mars), 0.9f) << "t = " << t;
    // Only the full plume after collisions begin counts; the distance is the plume origin's height
    // above the surface.
    if (t > COLLISIONS_TIME && !small_plume(t)) {
      lowest = std::min(lowest, glm::distance(glm::vec3(m[3]), kMarsCentre) - mars_radius());
    }
  });
  // The full plume reaches about 20 units.
  EXPECT_LT(lowest, 12.0f);
}

TEST_F(SceneFileShow, CameraKeepsItsDistanceFromTheFullPlume) {
  // Particles live up to 1.15 s after emission stops.
  for_each_step([&](float t) {
    // With emission stopping at 30 s, for example, the check stays on until 31.15 s, while the
    // last particles may still be alive.
    const bool full_plume_alive = (emitting(t) || emitting(t - 1.15f)) && !small_plume(t);
    if (!full_plume_alive) return;
    const float d = glm::distance(show_.world_position(camera_, t), show_.world_position(plume_, t));
    EXPECT_GT(d, 90.0f) << "t = " << t;
  });
}

TEST_F(SceneFileShow, CameraComesCloseDuringTheCoast) {
  float closest = 1e9f;
  for_each_step([&](float t) {
    if (t > 34.5f && t < LANDING_BURN_TIME) {
      closest = std::min(closest, glm::distance(show_.world_position(camera_, t),
                                                show_.world_position(rocket_, t)));
    }
  });
  EXPECT_LT(closest, 35.0f);
}

TEST_F(SceneFileShow, CameraStaysInsideTheSkyAndOutsideMars) {
  for_each_step([&](float t) {
    const glm::vec3 eye = show_.world_position(camera_, t);
    // The eye stays inside a cube reaching 900 units from the origin along each axis and at least
    // 10 units above the surface, and the rocket never sinks below it.
    EXPECT_LT(std::max({std::abs(eye.x), std::abs(eye.y), std::abs(eye.z)}), 900.0f) << "t = " << t;
    EXPECT_GT(glm::distance(eye, kMarsCentre), mars_radius() + 10.0f) << "t = " << t;
    EXPECT_GT(glm::distance(show_.world_position(rocket_, t), kMarsCentre), mars_radius())
        << "t = " << t;
  });
}

TEST_F(SceneFileShow, CameraLooksAtTheRocketWhileItFlies) {
  for_each_step([&](float t) {
    if (t > TOUCHDOWN_TIME) return;
    // Inverting the camera's world transform gives the view matrix, which takes the rocket into
    // camera space.
    const glm::mat4 view = glm::inverse(show_.world(camera_, t));
    const glm::vec3 r = glm::vec3(view * glm::vec4(show_.world_position(rocket_, t), 1.0f));
    // A glTF camera looks down its local -z, so a rocket in front of it has negative z.
    ASSERT_LT(r.z, 0.0f) << "rocket behind the camera at t = " << t;
    const float yfov = static_cast<float>(model_->cameras[0].perspective.yfov);
    // Dividing by depth and by the tangent of half the vertical field of view maps the frame's
    // edges to 1; x also divides by the 16:9 aspect. With a yfov of 60 degrees, tan 30 is about
    // 0.577, so a rocket at y 0.3 and depth 1 gives about 0.52, inside the frame.
    const float y = std::abs(r.y / -r.z) / std::tan(yfov / 2);
    const float x = std::abs(r.x / -r.z) / (std::tan(yfov / 2) * 16.0f / 9.0f);
    EXPECT_LT(std::max(x, y), 1.0f) << "rocket off screen at t = " << t;
  });
}

}  // namespace
}  // namespace veltrane::testing::scenefile
