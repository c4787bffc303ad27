/*
 * Runs work in a forked child whose standard output and error go to two pipes. The parent drains
 * both pipes under one deadline and keeps a bounded head and tail of each. It then reaps the child
 * and records how it ended.
 */
#include "load_check/bounded_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace veltrane::tools {

namespace {

// The head of each stream (where a sanitizer report begins) and its tail
// (where the outcome line is) are kept; a chatty load loses its middle.
constexpr std::size_t KEPT_HEAD = 256u << 10;
constexpr std::size_t KEPT_TAIL = 256u << 10;
constexpr std::string_view ELISION = "\n[...]\n";

void keep(std::string& sink, const char* data, std::size_t size) {
  sink.append(data, size);
  // Trims only once the sink exceeds head, marker and two tails, that is 256K + 7 + 512K bytes;
  // the cut leaves head, marker and one tail. The erase starts at KEPT_HEAD, where any earlier
  // marker sits, so repeated trims keep a single marker.
  if (sink.size() > KEPT_HEAD + ELISION.size() + 2 * KEPT_TAIL) {
    sink.erase(KEPT_HEAD, sink.size() - KEPT_HEAD - KEPT_TAIL);
    sink.insert(KEPT_HEAD, ELISION);
  }
}

}  // namespace

ChildEnd run_bounded(const std::function<void()>& work, const ChildLimits& limits) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps extra copies of the pipe ends out of any program the child execs. dup2
  // below gives the standard streams copies without that flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) std::abort();
  // Flushing before fork keeps buffered output from being written by both processes.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (limits.address_space_bytes != 0) {
      const rlimit cap{limits.address_space_bytes, limits.address_space_bytes};
      setrlimit(RLIMIT_AS, &cap);
    }
    const rlimit no_core{0, 0};
    // The child writes no core file.
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, STDIN_FILENO);
    work();
    _exit(127);
  }
  // The parent drops its write ends, so a read returns 0 once the child's copies close.
  close(out_pipe[1]);
  close(err_pipe[1]);

  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&end.out, &end.err};
  int open_pipes = 2;
  bool timed_out = false;
  while (open_pipes > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    // A failed poll, such as one interrupted by a signal, is retried with the time left.
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        keep(*sinks[i], buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  // Past the deadline the child is killed and then reaped, and its status is not used.
  if (timed_out) kill(pid, SIGKILL);
  for (auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (timed_out) {
    end.kind = ChildEnd::Kind::TimedOut;
  } else if (WIFSIGNALED(status)) {
    end.kind = ChildEnd::Kind::Signalled;
    end.code = WTERMSIG(status);
  } else {
    end.code = WEXITSTATUS(status);
  }
  return end;
}

}  // namespace veltrane::tools
