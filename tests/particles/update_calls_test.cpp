/*
 * Pins the exact GL sequence of one particle simulation step. It uses a step whose old buffer
 * holds 100 live particles and that emits 30 more. It checks the four buffer bindings and their
 * binding points, the work-group count of the single dispatch, and the order of mapping, barriers
 * and copies around the atomic counter. The final live count of 130 shows the counter was read
 * after the dispatch.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/particle_fixture.hpp"

namespace veltrane::particles::testing {
namespace {

using veltrane::testing::GlCall;
using veltrane::testing::GlCallRecorder;

// Returns the call's recorded argument list, so it can be compared as a whole vector.
std::vector<double> args_of(const GlCall& call) { return call.args; }

// Formats a barrier with its bit value, so barriers sit in the same string list as plain call
// names.
std::string barrier(GLbitfield bits) { return "glMemoryBarrier(" + std::to_string(bits) + ")"; }

TEST_F(ParticleSystemTest, StepBindsReadsWritesAndResetsTheCounterInOrder) {
  make_system(4096);
  set_emitter(straight_emitter({0, 0, 0}, {0, 1, 0}, 1.0f, 10.0f));
  set_burst(100);
  // After one simulated step the live particles sit in buffer 1. The next step reads buffer 1 and
  // writes buffer 0.
  step();  // 100 live in buffer 1
  set_burst(30);
  GlCallRecorder recorder;
  step();

  const auto old_handle = system->particle_buffer(1).handle();
  const auto new_handle = system->particle_buffer(0).handle();
  const auto bases = recorder.named("glBindBufferBase");
  // Bindings 1 and 2 are the read and write particle storage, 3 is the atomic counter and 4 is the
  // emitter uniform.
  ASSERT_EQ(bases.size(), 4u);
  EXPECT_EQ(args_of(bases[0]), (std::vector<double>{GL_SHADER_STORAGE_BUFFER, 1, double(old_handle)}));
  EXPECT_EQ(args_of(bases[1]), (std::vector<double>{GL_SHADER_STORAGE_BUFFER, 2, double(new_handle)}));
  EXPECT_EQ(bases[2].args.at(0), GL_ATOMIC_COUNTER_BUFFER);
  EXPECT_EQ(bases[2].args.at(1), 3);
  EXPECT_EQ(args_of(bases[3]),
            (std::vector<double>{GL_UNIFORM_BUFFER, 4, double(system->emitter_buffer().handle())}));

  // ceil(max(100 live, 30 emitted) / 64) groups.
  const auto dispatches = recorder.named("glDispatchCompute");
  ASSERT_EQ(dispatches.size(), 1u);
  // 100 live and 30 emitted give max = 100, and ceil(100 / 64) = 2 groups.
  EXPECT_EQ(args_of(dispatches[0]), (std::vector<double>{2, 1, 1}));

  std::vector<std::string> order;
  for (const auto& call : recorder.calls())
    if (call.name == "glMemoryBarrier" || call.name == "glDispatchCompute" || call.name == "glCopyBufferSubData" ||
        call.name == "glMapBufferRange")
      order.push_back(call.name == "glMemoryBarrier" ? barrier(static_cast<GLbitfield>(call.args[0])) : call.name);
  // The counter's increments reach the copy that reads them only through the
  // buffer-update bit.
  EXPECT_EQ(order, (std::vector<std::string>{"glMapBufferRange",  // the emitter record
                                             barrier(GL_SHADER_STORAGE_BARRIER_BIT), "glDispatchCompute",
                                             barrier(GL_ATOMIC_COUNTER_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT),
                                             "glCopyBufferSubData",
                                             "glMapBufferRange",  // the counter's value
                                             "glCopyBufferSubData"}));
  // 100 survivors plus 30 emitted, since a lifetime of 10 outlasts the step.
  EXPECT_EQ(system->particle_count(), 130u);
}

}  // namespace
}  // namespace veltrane::particles::testing
