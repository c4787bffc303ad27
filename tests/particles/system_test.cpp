/*
 * Tests ParticleSystem on the GPU through the shared particle fixture. make_system creates a
 * system of a given capacity. set_emitter and set_burst configure its single emitter, and step
 * advances the simulation. The tests read the two particle buffers, which alternate between read
 * and write when a step simulates. They check emission counts, lifetime ageing, buffer swaps, the
 * live-count cap, counter read failures and the emitter uniform record. A plain step() advances a
 * quarter second here, as the 0.75, 0.5, 0.25 lifetimes show.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/random.hpp"
#include "particles/emission.hpp"
#include "particles/system.hpp"
#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

using veltrane::testing::GlBooleanResult;
using veltrane::testing::GlCall;
using veltrane::testing::GlCallRecorder;

TEST_F(ParticleSystemTest, FreshSystemHoldsNothingAndDrawsPoints) {
  make_system(1024);
  EXPECT_EQ(system->particle_count(), 0u);
  EXPECT_EQ(system->current_particle_buffer_index(), 0u);
  EXPECT_TRUE(system->emitters().empty());
  EXPECT_FALSE(system->config().can_collide);
  const auto* point = std::get_if<PointRendering>(&system->config().rendering);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->size, 5.0f);
  // New storage reads as dead particles.
  for (std::size_t buffer : {0, 1})
    for (const auto& particle : particles(buffer)) ASSERT_EQ(particle.lifetime, 0.0f);
}

TEST_F(ParticleSystemTest, NothingToSimulateMeansNoDispatchAndNoDraw) {
  make_system(1024);
  GlCallRecorder recorder;
  step(FIXED_TIME_STEP);
  // A zero emit rate with no burst leaves nothing to emit. Together with no live particles, this
  // means no dispatch and no buffer swap.
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 1.0f));  // emit_rate 0, no burst
  step(FIXED_TIME_STEP);
  EXPECT_TRUE(recorder.named("glDispatchCompute").empty());
  EXPECT_EQ(system->current_particle_buffer_index(), 0u);
  EXPECT_EQ(system->particle_count(), 0u);

  recorder.clear();
  system->render();
  // With zero particles, render issues no GL calls at all.
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(ParticleSystemTest, RateOf200000EmitsRoundedUpEveryStep) {
  make_system(8192);
  // The fourth argument becomes the particle lifetime. At 0.01 each step's particles die in the
  // next step, so the count stays at one step's emission.
  auto emitter = straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 0.01f);  // dies in the next step
  emitter.emit_rate = 200'000.0f;
  set_emitter(emitter);
  for (int i = 0; i < 3; ++i) {
    step(FIXED_TIME_STEP);
    // The expected 3334 per step is the rate over one fixed step, rounded up. The cap of 8192 is
    // never reached, because the previous step's particles are already dead.
    EXPECT_EQ(system->particle_count(), 3334u);
  }
}

TEST_F(ParticleSystemTest, HalfAParticlePerStepEmitsInAboutHalfOfTheSteps) {
  make_system(256);
  auto emitter = straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 0.001f);
  // This sets half a particle per fixed step. With a lifetime of 0.001, the count after each step
  // is 0 or 1 and counts only that step's emission.
  emitter.emit_rate = 0.5f / FIXED_TIME_STEP.as_secs_f32();
  set_emitter(emitter);
  // A fixed sequence of draws: a bound of about four deviations fails a few
  // runs in 100,000 with fresh ones.
  thread_generator().seed(16);
  int emitting = 0;
  const int steps = 200;
  for (int i = 0; i < steps; ++i) {
    step(FIXED_TIME_STEP);
    ASSERT_LE(system->particle_count(), 1u);
    emitting += static_cast<int>(system->particle_count());
  }
  // Over 200 steps the expected total is about 100, with 30 of slack around it.
  EXPECT_NEAR(emitting, steps / 2, 30);
}

TEST_F(ParticleSystemTest, BurstEmitsOnceAndIsCleared) {
  make_system(1024);
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 0.1f));
  set_burst(10);
  GlCallRecorder recorder;
  step();
  // The burst is emitted in full on the first step and then reset to zero on the emitter, so it
  // does not repeat.
  EXPECT_EQ(system->particle_count(), 10u);
  EXPECT_EQ(system->emitters()[0].burst, 0u);
  step();  // the ten die; nothing new
  EXPECT_EQ(system->particle_count(), 0u);
  step();
  // Steps one and two dispatch: one emits, one ages and kills. Step three has no live or new
  // particles and dispatches nothing.
  EXPECT_EQ(recorder.named("glDispatchCompute").size(), 2u);
}

TEST_F(ParticleSystemTest, ParticleLivesUntilItsLifetimeReachesExactlyZero) {
  make_system(256);
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 0.75f));
  set_burst(1);
  // Emission sets lifetime to max_lifetime without ageing. Ageing starts with the next step.
  step();  // emitted, not aged
  ASSERT_EQ(system->particle_count(), 1u);
  EXPECT_EQ(current_particles()[0].lifetime, 0.75f);
  EXPECT_EQ(current_particles()[0].max_lifetime, 0.75f);
  step();
  ASSERT_EQ(system->particle_count(), 1u);
  EXPECT_EQ(current_particles()[0].lifetime, 0.5f);
  step();
  ASSERT_EQ(system->particle_count(), 1u);
  EXPECT_EQ(current_particles()[0].lifetime, 0.25f);
  // A particle is alive only while its lifetime is above zero, so reaching exactly 0 removes it.
  step();  // 0.25 - 0.25 = 0: dead
  EXPECT_EQ(system->particle_count(), 0u);
}

TEST_F(ParticleSystemTest, BuffersSwapOnlyWhenSomethingIsSimulated) {
  make_system(256);
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 0.5f));
  set_burst(3);
  step();
  EXPECT_EQ(system->current_particle_buffer_index(), 1u);
  step();
  EXPECT_EQ(system->current_particle_buffer_index(), 0u);
  // The swap follows whether particles were simulated, not whether any survived. Three live
  // particles at the start force a dispatch and a swap, even though the result is zero.
  step();  // the three die in this step: still simulated
  EXPECT_EQ(system->current_particle_buffer_index(), 1u);
  EXPECT_EQ(system->particle_count(), 0u);
  // Nothing live and nothing emitted: no dispatch, so the index stays at 1.
  step();
  EXPECT_EQ(system->current_particle_buffer_index(), 1u);
}

// OpenGL may report at any unmap that a buffer's contents were lost. A count
// read from a lost inspect buffer is no count: the live count stays that of
// the step before, and the counter is not reset.
TEST_F(ParticleSystemTest, CounterReadThatIsLostKeepsTheLiveCount) {
  make_system(256);
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 10.0f));
  set_burst(100);
  step();
  set_burst(30);
  // Makes only the unmap of the counter's read-back buffer (bound to GL_COPY_WRITE_BUFFER) report
  // lost contents. Any other unmap still succeeds.
  const GlBooleanResult lost("glUnmapBuffer", GL_FALSE,
                             [](const GlCall& call) { return call.args.at(0) == GL_COPY_WRITE_BUFFER; });
  GlCallRecorder recorder;
  const auto result = system->update(QUARTER_SECOND);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().chain(),
            (std::vector<std::string>{"failed to unmap buffer", "failed to read particle counter"}));
  EXPECT_EQ(lost.replaced(), 1);
  // After the burst of 100 the step fails, and the count stays 100 instead of 100 + 30.
  EXPECT_EQ(system->particle_count(), 100u) << "the 130 of the lost read must not count";
  const auto& calls = recorder.calls();
  const auto unmap = std::find_if(calls.rbegin(), calls.rend(), [](const GlCall& call) {
    return call.name == "glUnmapBuffer" && call.args.at(0) == GL_COPY_WRITE_BUFFER;
  });
  ASSERT_NE(unmap, calls.rend());
  // Searches the calls after the failed unmap. Any glCopyBufferSubData there would be the counter
  // reset, which must not happen.
  EXPECT_TRUE(std::none_of(calls.rbegin(), unmap,
                           [](const GlCall& call) { return call.name == "glCopyBufferSubData"; }))
      << "the counter was reset after the failed read";
}

struct CountCase {
  std::uint32_t first_burst;
  std::uint32_t second_burst;
  std::uint64_t expected;
};

class LiveCount : public ParticleSystemTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LiveCount, IsSurvivorsPlusEmittedCappedAtCapacity) {
  make_system(256);
  // A lifetime of 10 seconds means nothing dies within the two quarter-second steps, so the count
  // is first plus second, capped at 256. For example, 200 + 100 gives 256, and 100,000 then 1 also
  // gives 256.
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 10.0f));
  set_burst(GetParam().first_burst);
  step();
  set_burst(GetParam().second_burst);
  step();
  EXPECT_EQ(system->particle_count(), GetParam().expected);
  // Every stored particle is alive.
  const auto stored = current_particles();
  // Slots below the live count are all alive, so the compaction leaves no holes.
  for (std::uint64_t i = 0; i < system->particle_count(); ++i) ASSERT_GT(stored[i].lifetime, 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveCount,
                         ::testing::Values(CountCase{100, 50, 150}, CountCase{200, 100, 256},
                                           CountCase{300, 0, 256}, CountCase{0, 256, 256},
                                           CountCase{64, 64, 128}, CountCase{100'000, 1, 256}),
                         [](const auto& info) {
                           // Names each case after its two bursts, for example
                           // bursts_of_100_then_50.
                           return "bursts_of_" + std::to_string(info.param.first_burst) + "_then_" +
                                  std::to_string(info.param.second_burst);
                         });

// Counts that rise and fall across many work groups: after every step, exactly
// the slots below the live count hold live particles.
TEST_F(ParticleSystemTest, NoSlotPastTheLiveCountIsAlive) {
  make_system(4096);
  auto emitter = straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 0.0f);
  // Lifetimes from 0.1 to 1.6 aged by 0.25 per step die after one to seven steps.
  emitter.lifetime = {0.1f, 1.6f};  // die after one to seven steps
  set_emitter(emitter);
  // The other buffer still holds the previous step's output. Its live region ends at the previous
  // count, not the current one.
  std::uint64_t previous_count = 0;  // what the other buffer holds
  for (std::uint32_t burst : {3000u, 0u, 700u, 0u, 0u, 1500u, 64u, 0u, 0u, 0u, 0u, 0u, 5u, 0u}) {
    set_burst(burst);
    step();
    for (std::size_t buffer : {0, 1}) {
      const auto stored = particles(buffer);
      const bool current = buffer == system->current_particle_buffer_index();
      // In each buffer, every slot from its own live count up to capacity must hold a dead
      // particle.
      for (std::size_t i = current ? system->particle_count() : previous_count; i < stored.size(); ++i)
        ASSERT_LE(stored[i].lifetime, 0.0f) << "slot " << i << " after a burst of " << burst;
    }
    previous_count = system->particle_count();
    const auto stored = current_particles();
    for (std::uint64_t i = 0; i < system->particle_count(); ++i) ASSERT_GT(stored[i].lifetime, 0.0f) << i;
  }
}

TEST_F(ParticleSystemTest, EmittedParticleLeavesTheConeWithItsSettings) {
  make_system(256);
  auto emitter = straight_emitter({1, 2, 3}, {0, 0, 2}, 4.0f, 0.5f);
  emitter.initial_velocity = {0.5f, 0.0f, 0.0f};
  emitter.acceleration_scale = {3.0f, 3.0f};
  set_emitter(emitter);
  set_burst(1);
  step();
  const auto p = current_particles()[0];
  EXPECT_NEAR(p.position[0], 1.0f, 1e-5f);
  EXPECT_NEAR(p.position[1], 2.0f, 1e-5f);
  EXPECT_NEAR(p.position[2], 3.0f, 1e-5f);
  EXPECT_NEAR(p.velocity[0], 0.5f, 1e-5f);
  EXPECT_NEAR(p.velocity[1], 0.0f, 1e-5f);
  // The direction (0, 0, 2) is normalised to (0, 0, 1) and scaled by speed 4, giving z = 4. The
  // initial velocity adds 0.5 on x.
  EXPECT_NEAR(p.velocity[2], 4.0f, 1e-5f);  // unit direction x speed
  EXPECT_NEAR(p.acceleration[2], 3.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, TwoEmittersAreRefused) {
  make_system(256);
  auto result = system->update_emitters([](std::vector<Emitter>& emitters) {
    // update_emitters takes a callback that edits the emitter list. Growing it to two is refused
    // with a single-message error.
    emitters.resize(2, straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 1.0f));
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().chain(), std::vector<std::string>{"too many emitters"});
}

TEST_F(ParticleSystemTest, EmitterRecordReachesTheUniformBuffer) {
  make_system(256);
  const auto emitter = straight_emitter({1, 2, 3}, {0, -1, 0}, 4.0f, 0.5f);
  set_emitter(emitter);
  Std140RawEmitter stored;
  glGetNamedBufferSubData(system->emitter_buffer().handle(), 0, sizeof stored, &stored);
  // A byte-for-byte compare, so the record's std140 padding must match to_raw exactly as well as
  // its fields.
  const auto expected = to_raw(emitter, 0);
  EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
}

TEST_F(ParticleSystemTest, ComputeSourceWithoutLastCountFailsWithThreeMessages) {
  std::string source(glsl::particle_compute_comp);
  // Deletes the uniform's declaration and swaps its one use for a constant, so the shader can
  // still build while 'lastCount' is missing.
  for (auto [from, to] : {std::pair<std::string, std::string>{"uniform uint lastCount = 0;", ""},
                          {"pid <= lastCount &&", "pid <= 0u &&"}}) {
    const auto at = source.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    source.replace(at, from.size(), to);
  }
  auto created = ParticleSystem::create(ParticleSystem::Settings{.capacity = 64, .compute_source = source});
  ASSERT_FALSE(created.has_value());
  // The missing uniform is reported through three nested messages, innermost first.
  EXPECT_EQ(created.error().chain(),
            (std::vector<std::string>{"failed to load uniform 'lastCount'",
                                      "could not load uniform 'lastCount' from particle compute shader",
                                      "failed to setup particle compute shader"}));
}

}  // namespace
}  // namespace veltrane::particles::testing
