// The load_check server's worker: one prepared child that does job after job,
// each bounded in time, and that a job which crashes, hangs or exits ends.
// (The jobs here touch no OpenGL: the test process forks, which is safe only
// without a driver's threads, so these tests make no context and are a test
// program of their own, apart from the hostile tests that make one.)

#include "load_check/bounded_worker.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace veltrane::tools {
namespace {

using namespace std::chrono_literals;

// Jobs by name: "say TEXT" writes TEXT to both streams and returns 1;
// "pid" writes the worker's process id; the others end the worker. (The
// crash is an abort: a sanitizer build turns a segmentation fault into a
// report and an exit status.)
int job(const std::string& argument) {
  if (argument.starts_with("say ")) {
    std::printf("out:%s", argument.c_str() + 4);
    std::fprintf(stderr, "err:%s", argument.c_str() + 4);
    return 1;
  }
  if (argument == "pid") {
    std::printf("%d", static_cast<int>(::getpid()));
    return 0;
  }
  if (argument == "crash") std::abort();
  if (argument == "hang") std::this_thread::sleep_for(1h);
  if (argument == "exit") std::_Exit(3);
  return 127;
}

const ChildLimits LIMITS{std::chrono::milliseconds(2000), 0};

TEST(BoundedWorker, RunsJobAfterJobInOneProcessWithEachJobsOwnOutput) {
  BoundedWorker worker([] { std::fprintf(stderr, "prepared\n"); }, job, LIMITS);
  ASSERT_TRUE(worker.ready());
  const ChildEnd first = worker.run("say one");
  EXPECT_EQ(first.kind, ChildEnd::Kind::Exited);
  EXPECT_EQ(first.code, 1);
  EXPECT_EQ(first.out, "out:one");
  EXPECT_EQ(first.err, "err:one") << "the preparation's lines are not a job's";
  const ChildEnd second = worker.run("say two");
  EXPECT_EQ(second.out, "out:two");
  EXPECT_EQ(second.err, "err:two");
  EXPECT_EQ(worker.run("pid").out, worker.run("pid").out);
  EXPECT_TRUE(worker.alive());
}

struct EndingCase {
  const char* job;
  ChildEnd::Kind kind;
  int code;
};

class WorkerEndingJob : public ::testing::TestWithParam<EndingCase> {};

TEST_P(WorkerEndingJob, EndsTheWorkerAndSaysHow) {
  BoundedWorker worker([] {}, job, LIMITS);
  ASSERT_TRUE(worker.ready());
  ASSERT_EQ(worker.run("say before").code, 1);
  const auto start = std::chrono::steady_clock::now();
  const ChildEnd end = worker.run(GetParam().job);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_EQ(end.kind, GetParam().kind);
  EXPECT_EQ(end.code, GetParam().code);
  EXPECT_TRUE(end.out.empty()) << "the earlier job's output is not this one's: " << end.out;
  EXPECT_FALSE(worker.alive());
}

INSTANTIATE_TEST_SUITE_P(Jobs, WorkerEndingJob,
                         ::testing::Values(EndingCase{"crash", ChildEnd::Kind::Signalled, SIGABRT},
                                           EndingCase{"hang", ChildEnd::Kind::TimedOut, 0},
                                           EndingCase{"exit", ChildEnd::Kind::Exited, 3}),
                         [](const auto& info) { return std::string(info.param.job); });

TEST(BoundedWorker, IsNotReadyWhenItsPreparationEndsIt) {
  BoundedWorker worker([] { std::_Exit(2); }, job, LIMITS);
  EXPECT_FALSE(worker.ready());
  EXPECT_FALSE(worker.alive());
}

TEST(BoundedWorker, IsNotReadyWhenItsPreparationOutlastsTheTimeLimit) {
  BoundedWorker worker([] { std::this_thread::sleep_for(1h); }, job, {std::chrono::milliseconds(300), 0});
  EXPECT_FALSE(worker.ready());
  EXPECT_FALSE(worker.alive());
}

}  // namespace
}  // namespace veltrane::tools
