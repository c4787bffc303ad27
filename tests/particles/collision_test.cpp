#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

struct CollisionCase {
  const char* name;
  bool collisions;
  glm::vec3 view_offset;  // moves the view; far off, the particle is outside it
  bool bounces;
};

class Collision : public ParticleSystemTest, public ::testing::WithParamInterface<CollisionCase> {};

// A particle falls at 1.6 units per second onto a G-buffer plane z = 0.1
// facing +z, seen through an identity view-projection.
TEST_P(Collision, BouncesOffTheGBufferSurfaceOnlyWhenOnAndInView) {
  const auto& c = GetParam();
  make_system(64);
  std::vector<float> plane, up;
  for (int i = 0; i < 16; ++i) {
    plane.insert(plane.end(), {0.0f, 0.0f, 0.1f, 1.0f});
    up.insert(up.end(), {0.0f, 0.0f, 1.0f, 0.0f});
  }
  set_scene(gbuffer_texture(4, 4, plane.data()), gbuffer_texture(4, 4, up.data()),
            glm::translate(glm::mat4(1.0f), c.view_offset));
  ASSERT_TRUE(system->update_config([&](ParticleConfig& config) { config.can_collide = c.collisions; }));
  set_emitter(straight_emitter({0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, -1.0f}, 1.6f, 10.0f));
  set_burst(1);
  step();  // emitted at z = 0.5
  step();  // ten sub-steps of 0.04 towards the plane

  ASSERT_EQ(system->particle_count(), 1u);
  auto p = current_particles()[0];
  if (c.bounces) {
    // Placed on the surface, reflected with 5 % of the normal speed, then
    // moved on by the remaining sub-steps.
    EXPECT_NEAR(p.velocity[2], 1.6f * 0.05f, 1e-4f);
    EXPECT_NEAR(p.velocity[0], 0.0f, 1e-6f);
    EXPECT_GT(p.position[2], 0.1f);
    EXPECT_LT(p.position[2], 0.1f + 6 * 0.002f);
  } else {
    EXPECT_NEAR(p.velocity[2], -1.6f, 1e-5f);
    step();
    p = current_particles()[0];
    EXPECT_NEAR(p.position[2], -0.3f, 1e-4f);  // straight through the plane
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Collision,
                         ::testing::Values(CollisionCase{"on_in_view", true, {0, 0, 0}, true},
                                           CollisionCase{"off", false, {0, 0, 0}, false},
                                           CollisionCase{"on_outside_view", true, {5, 0, 0}, false},
                                           CollisionCase{"on_beyond_far_plane", true, {0, 0, 3}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, NoGeometryAtThePixelMeansNoCollision) {
  make_system(64);  // the fixture's G-buffer holds no geometry
  ASSERT_TRUE(system->update_config([](ParticleConfig& config) { config.can_collide = true; }));
  set_emitter(straight_emitter({0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, -1.0f}, 1.6f, 10.0f));
  set_burst(1);
  step();
  step();
  EXPECT_NEAR(current_particles()[0].velocity[2], -1.6f, 1e-5f);
}

}  // namespace
}  // namespace veltrane::particles::testing
