/*
 * Tests how ParticleScript builds a particle system from a scene and drives it through fixed
 * frame-loop steps. The fixture places a ship with RocketPlume children in a scene and starts the
 * script on it. Each test then calls fixed_step, which runs reset_step, update_emitters,
 * update_config and update_system in that order and stops at the first error. Results are read
 * back from the system's config, its emitter list and the GL buffers it owns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "particles/script.hpp"
#include "scene/scene.hpp"
#include "scene/scene_object.hpp"
#include "support/gl_test.hpp"
#include "support/log_capture.hpp"

namespace veltrane::particles {
namespace {

using veltrane::testing::GlCallRecorder;
using veltrane::testing::LogCapture;

// Builds a scene object with the given children, then points each child's parent at a weak handle
// to the new object. Without that link a child has no parent chain, so its global transform could
// not include the ship's offset.
Shared<SceneObject> object(std::string name, glm::vec3 position, std::vector<Shared<SceneObject>> children = {}) {
  SceneObject fields;
  fields.name = std::move(name);
  fields.position = position;
  fields.children = std::move(children);
  auto made = SceneObject::create(std::move(fields));
  for (const auto& child : made.read()->children) child.write()->parent = made.downgrade();
  return made;
}

class ParticleScriptTest : public veltrane::testing::GlTest {
 protected:
  void TearDown() override {
    // The script is destroyed first, so it goes away before the base class tears down.
    script.reset();
    veltrane::testing::GlTest::TearDown();
  }

  void start(std::size_t plumes) {
    // A ship at (10, 0, 0) carrying the plumes at (0, 2, 0) relative to it.
    std::vector<Shared<SceneObject>> children;
    for (std::size_t i = 0; i < plumes; ++i) children.push_back(object("RocketPlume", {0, 2, 0}));
    scene.objects.push_back(object("Ship", {10, 0, 0}, std::move(children)));
    // Start can fail; the assertion prints the full error report before any test touches the
    // script.
    auto started = ParticleScript::start(scene, ParticleSystem::Settings{.capacity = 8192});
    ASSERT_TRUE(started.has_value()) << started.error().report();
    script.emplace(std::move(*started));
    script->begin_frame_loop();
  }

  // One fixed step of the frame loop at elapsed time t.
  Result<void> fixed_step(double t) {
    script->reset_step();
    // Elapsed time goes in as nanoseconds, so t = 20.0 becomes 20,000,000,000. VEL_TRY returns
    // early with that step's error, which is how TwoPlumesAreTooManyEmitters sees the emitter
    // failure.
    VEL_TRY(script->update_emitters(Duration::from_nanos(static_cast<std::uint64_t>(t * 1e9))));
    VEL_TRY(script->update_config());
    return script->update_system();
  }

  // Copies the first std140 emitter record straight out of the system's uniform buffer. This
  // checks what the GPU will read, not the CPU-side emitter list.
  Std140RawEmitter emitter_record() {
    Std140RawEmitter record;
    const auto system = script->system().read();
    glGetNamedBufferSubData(system->emitter_buffer().handle(), 0, sizeof record, &record);
    return record;
  }

  Scene scene;
  std::optional<ParticleScript> script;
};

TEST_F(ParticleScriptTest, StartUpConfiguresBillboardsWithSpriteAndRamp) {
  LogCapture logs;
  start(1);
  // Exactly these two log lines are expected during start, in this order.
  EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Initializing particle system", "Initialized particle system"}));
  ASSERT_EQ(script->rocket_plumes().size(), 1u);
  const auto system = script->system().read();
  const auto* billboard = std::get_if<BillboardRendering>(&system->config().rendering);
  ASSERT_NE(billboard, nullptr);
  EXPECT_EQ(billboard->size, 1.0f);
  ASSERT_TRUE(billboard->texture);
  GLint width = 0;
  glGetTextureLevelParameteriv(billboard->texture->handle(), 0, GL_TEXTURE_WIDTH, &width);
  // A width of 256 matches the decoded default sprite (see sprite_test), which shows the billboard
  // texture is that sprite.
  EXPECT_EQ(width, 256);
  ASSERT_TRUE(system->config().color_over_lifetime);
  EXPECT_EQ(system->config().color_over_lifetime->target(), TextureTarget::Texture1D);
  EXPECT_FALSE(system->config().can_collide);
}

TEST_F(ParticleScriptTest, NoPlumeNeverEmits) {
  start(0);
  GlCallRecorder recorder;
  for (double t : {1.0, 20.0, 50.0}) ASSERT_TRUE(fixed_step(t));
  EXPECT_TRUE(script->system().read()->emitters().empty());
  EXPECT_EQ(emitter_record().emit, 0u);
  // Three steps at different times with no plume: no emitter exists, the uniform record stays
  // non-emitting, and no compute dispatch is ever issued.
  EXPECT_TRUE(recorder.named("glDispatchCompute").empty());
}

TEST_F(ParticleScriptTest, OnePlumeDrivesOneEmitterFromItsGlobalTransform) {
  start(1);
  ASSERT_TRUE(fixed_step(1.0));
  const auto system = script->system().read();
  ASSERT_EQ(system->emitters().size(), 1u);
  // The plume sits at (0, 2, 0) under a ship at (10, 0, 0), so its global position is (10, 2, 0).
  EXPECT_EQ(system->emitters()[0].position, glm::vec3(10.0f, 2.0f, 0.0f));
  EXPECT_EQ(system->emitters()[0].emit_rate, 0.0f);  // t <= 8
  const auto record = emitter_record();
  EXPECT_EQ(record.position[0], 10.0f);
  EXPECT_EQ(record.position[1], 2.0f);
  EXPECT_EQ(system->particle_count(), 0u);
}

TEST_F(ParticleScriptTest, EmitsWithTheRampsFirstColourAndSwitchesCollisions) {
  start(1);
  ASSERT_TRUE(fixed_step(20.0));
  {
    const auto system = script->system().read();
    // At t = 20 one step emits 3334 particles, the same count the system test gets for a rate of
    // 200,000.
    EXPECT_EQ(system->particle_count(), 3334u);
    Std430Particle first;
    glGetNamedBufferSubData(system->particle_buffer(system->current_particle_buffer_index()).handle(), 0,
                            sizeof first, &first);
    // The ramp at 0 with linear filtering against the transparent border.
    for (float channel : first.color) EXPECT_NEAR(channel, 0.5f, 1e-3f);
    EXPECT_FALSE(system->config().can_collide);
  }
  // Moving on to t = 56 changes the config: collisions switch on and the billboards shrink to
  // 0.01.
  ASSERT_TRUE(fixed_step(56.0));
  const auto system = script->system().read();
  EXPECT_TRUE(system->config().can_collide);
  EXPECT_EQ(std::get<BillboardRendering>(system->config().rendering).size, 0.01f);
}

TEST_F(ParticleScriptTest, TwoPlumesAreTooManyEmitters) {
  start(2);
  EXPECT_EQ(script->rocket_plumes().size(), 2u);
  const auto result = fixed_step(1.0);
  // A second plume fails the emitter update. The error chain shows the system's message wrapped by
  // the script's.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().chain(),
            (std::vector<std::string>{"too many emitters", "failed to update particle system emitters"}));
}

}  // namespace
}  // namespace veltrane::particles
