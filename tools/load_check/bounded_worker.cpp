/*
 * Runs jobs in a forked child fed over four pipes: the child reads one argument line, runs the job
 * with its output and error on two pipes, then writes a status line, "ready" once and "done N" per
 * job. The parent polls the status, output and error pipes together until a status line comes, the
 * child ends or the deadline passes, keeping bounded copies of the streams. Anything but the
 * expected line goes to reap, which kills, waits for and forgets the child.
 */
#include "load_check/bounded_worker.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace veltrane::tools {

namespace {

// The head of each stream (where a sanitizer report begins) and its tail
// (where the outcome line is) are kept; a chatty job loses its middle.
constexpr std::size_t KEPT_HEAD = 256u << 10;
constexpr std::size_t KEPT_TAIL = 256u << 10;
constexpr std::string_view ELISION = "\n[...]\n";

constexpr std::string_view READY = "ready";
constexpr std::string_view DONE = "done ";

// Trims only past head + marker + two tails, so the erase runs once per tail's worth of input
// rather than on every append, leaving 256 KiB, the marker and 256 KiB; the next trim erases from
// the head mark, old marker included, so one marker stays.
void keep(std::string& sink, const char* data, std::size_t size) {
  sink.append(data, size);
  if (sink.size() > KEPT_HEAD + ELISION.size() + 2 * KEPT_TAIL) {
    sink.erase(KEPT_HEAD, sink.size() - KEPT_HEAD - KEPT_TAIL);
    sink.insert(KEPT_HEAD, ELISION);
  }
}

// One line from a blocking pipe; none when it closes first.
std::optional<std::string> read_line(int fd) {
  // One byte at a time so nothing past the newline leaves the pipe and the next call starts at the
  // next argument; an unterminated last line is dropped.
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the other end has gone; the reader sees how it ended
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads what is in the pipe now; false once it is closed.
bool read_available(int fd, std::string& sink) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      keep(sink, buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // True when the non-blocking pipe is drained for now (EAGAIN); end of file or any other error
    // gives false.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

[[noreturn]] void run_child(const std::function<void()>& prepare, const std::function<int(const std::string&)>& job,
                            const ChildLimits& limits, int command_fd, int status_fd, int out_fd, int err_fd) {
  // A parent that ignores broken pipes leaves that to its children too.
  signal(SIGPIPE, SIG_DFL);
  // Nothing prepare prints reaches the job pipes; its error output still goes to the parent's
  // stream.
  dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
  dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
  prepare();
  std::fflush(nullptr);
  // Set after prepare, so the context and program built there are not bound by it.
  if (limits.address_space_bytes != 0) {
    const rlimit cap{limits.address_space_bytes, limits.address_space_bytes};
    setrlimit(RLIMIT_AS, &cap);
  }
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  dup2(out_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
  write_all(status_fd, std::string(READY) + "\n");
  while (const auto argument = read_line(command_fd)) {
    const int status = job(*argument);
    // Everything the job wrote is in the pipes before its status is.
    std::fflush(nullptr);
    write_all(status_fd, std::string(DONE) + std::to_string(status) + "\n");
  }
  std::_Exit(0);
}

}  // namespace

struct BoundedWorker::Wait {
  enum class What { Line, Ended, TimedOut } what;
  std::string line;
};

BoundedWorker::BoundedWorker(const std::function<void()>& prepare,
                             const std::function<int(const std::string&)>& job, const ChildLimits& limits)
    : time_limit_(limits.time) {
  int command[2], status[2], out[2], err[2];
  if (pipe2(command, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
      pipe2(err, O_CLOEXEC) != 0)
    std::abort();
  // Flushed first, so the child does not write the parent's buffered output a second time.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    close(command[1]);
    close(status[0]);
    close(out[0]);
    close(err[0]);
    run_child(prepare, job, limits, command[0], status[1], out[1], err[1]);
  }
  // Otherwise the parent's own copies would keep the pipes open and it would never see end of file
  // when the child ends.
  close(command[0]);
  close(status[1]);
  close(out[1]);
  close(err[1]);
  command_fd_ = command[1];
  status_fd_ = status[0];
  out_fd_ = out[0];
  err_fd_ = err[0];
  // What a job wrote is drained without blocking once its status is in.
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

BoundedWorker::~BoundedWorker() {
  if (!alive()) return;
  // A worker waiting for its next job reads the end of its arguments and
  // exits; one still preparing is not waited for.
  close_fd(command_fd_);
  if (!prepared_) kill(pid_, SIGKILL);
  // The read ends close before waiting: a child blocked writing to a full pipe then gets SIGPIPE,
  // which run_child left at its default, and ends.
  close_fd(status_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

BoundedWorker::Wait BoundedWorker::wait_for_status(std::chrono::steady_clock::time_point deadline,
                                                   ChildEnd* streams) {
  std::string discarded;
  std::string* sinks[2] = {streams ? &streams->out : &discarded, streams ? &streams->err : &discarded};
  // poll ignores negative fds, so a closed stream is dropped by setting its fd to -1; when streams
  // is null, output goes to a local string and is lost.
  pollfd fds[3] = {{status_fd_, POLLIN, 0}, {out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  std::string status_line;
  while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Truncation makes under 1 ms left a timeout; the int cast needs the time limit to fit an int.
    if (left.count() <= 0) return {Wait::What::TimedOut, {}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0) continue;
    for (int i = 1; i < 3; ++i) {
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
          !read_available(fds[i].fd, *sinks[i - 1]))
        fds[i].fd = -1;
    }
    if (fds[0].fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char c = 0;
      const ssize_t n = read(status_fd_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[0].fd = -1;  // the child has ended: read its streams to their end
      } else if (c != '\n') {
        status_line += c;
      } else {
        // The child flushed before writing its status, so this last drain gets everything the job
        // wrote.
        for (int i = 1; i < 3; ++i)
          if (fds[i].fd >= 0) read_available(fds[i].fd, *sinks[i - 1]);
        return {Wait::What::Line, status_line};
      }
    }
  }
  return {Wait::What::Ended, {}};
}

ChildEnd BoundedWorker::reap(ChildEnd end, const Wait& wait) {
  const bool timed_out = wait.what == Wait::What::TimedOut;
  // An unexpected Line is killed too, and then reports Signalled with SIGKILL.
  if (wait.what != Wait::What::Ended) kill(pid_, SIGKILL);
  close_fd(command_fd_);
  close_fd(status_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // Reported as TimedOut, not as the SIGKILL just sent.
  if (timed_out) {
    end.kind = ChildEnd::Kind::TimedOut;
  } else if (WIFSIGNALED(status)) {
    end.kind = ChildEnd::Kind::Signalled;
    end.code = WTERMSIG(status);
  } else {
    end.kind = ChildEnd::Kind::Exited;
    end.code = WEXITSTATUS(status);
  }
  return end;
}

bool BoundedWorker::ready() {
  if (!alive()) return false;
  const Wait wait = wait_for_status(std::chrono::steady_clock::now() + time_limit_, nullptr);
  // prepared_ keeps the destructor from killing an idle child.
  if (wait.what == Wait::What::Line && wait.line == READY) {
    prepared_ = true;
    return true;
  }
  reap({}, wait);
  return false;
}

ChildEnd BoundedWorker::run(const std::string& argument) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit_;
  // A newline in the argument would hand the child two jobs; writing to an ended child raises
  // SIGPIPE, which the caller must ignore.
  write_all(command_fd_, argument + "\n");
  ChildEnd end;
  const Wait wait = wait_for_status(deadline, &end);
  if (wait.what == Wait::What::Line && wait.line.starts_with(DONE)) {
    // "done 3" gives 3; the worker stays alive for the next run.
    end.code = std::atoi(wait.line.c_str() + DONE.size());
    return end;
  }
  return reap(std::move(end), wait);
}

}  // namespace veltrane::tools
