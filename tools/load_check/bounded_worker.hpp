#pragma once

// A forked child that prepares itself once (opens its own OpenGL context, for
// example), then does one job after another as the parent hands them over,
// each bounded in time, while the parent collects what each job writes to the
// child's standard output and error streams. A job that ends the child (a
// crash, a sanitizer report, an exit) ends the worker with it.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace veltrane::tools {

struct ChildLimits {
  std::chrono::milliseconds time{60'000};  // of each job, and of the preparation
  std::size_t address_space_bytes = 0;     // RLIMIT_AS of the child once prepared; 0 leaves it
};

// How one job ended: Exited with the job's own status while the worker lives
// on, or as the child ended (then the worker is gone).
struct ChildEnd {
  enum class Kind { Exited, Signalled, TimedOut } kind = Kind::Exited;
  int code = 0;  // the job's status, the child's exit status or its signal
  std::string out;
  std::string err;
};

class BoundedWorker {
 public:
  // Forks; the parent must have no other threads. The child runs `prepare`
  // with its standard output going nowhere and its error stream where the
  // parent's goes, sets its address-space limit, points its output streams at
  // pipes and then runs `job(argument)` for each argument it is handed; the
  // status that `job` returns is the job's.
  BoundedWorker(const std::function<void()>& prepare, const std::function<int(const std::string&)>& job,
                const ChildLimits& limits);
  // A worker that waits for a job exits; one that is busy is killed.
  ~BoundedWorker();
  BoundedWorker(const BoundedWorker&) = delete;
  BoundedWorker& operator=(const BoundedWorker&) = delete;

  // Waits until the child has prepared itself; false when it ended (or ran
  // out of time) first.
  bool ready();
  // Hands the child one argument (one line) and collects the job's end.
  ChildEnd run(const std::string& argument);
  // False once the child has ended.
  bool alive() const { return pid_ > 0; }

 private:
  // Reads the child's streams until it reports a line on its status pipe
  // (returned), ends, or the deadline passes (it is then killed).
  struct Wait;
  Wait wait_for_status(std::chrono::steady_clock::time_point deadline, ChildEnd* streams);
  // Ends the child unless it has ended, and says how it ended.
  ChildEnd reap(ChildEnd end, const Wait& wait);

  pid_t pid_ = -1;
  bool prepared_ = false;
  int command_fd_ = -1;  // arguments to the child
  int status_fd_ = -1;   // "ready" and each job's status from the child
  int out_fd_ = -1, err_fd_ = -1;
  std::chrono::milliseconds time_limit_;
};

}  // namespace veltrane::tools
