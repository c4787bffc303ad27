#pragma once

// A running "load_check --serve": the harness process whose worker, a child
// with an OpenGL context of its own, checks file after file, bounded in time
// and address space. A check that crashes, hangs or otherwise ends the
// worker ends it, and the next file gets a new worker.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace veltrane::testing::hostile {

// How the check of one file ended.
struct CheckRecord {
  std::string kind;  // "exited", "signalled" or "timeout"
  int code = 0;      // exit status or signal
  std::string out, err;
};

class HarnessServer {
 public:
  // environment: NAME=value entries that replace inherited ones.
  HarnessServer(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      const auto name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const auto& o : environment) replaced = replaced || std::string_view(o).starts_with(name);
      if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_copies = args;
    for (auto& a : arg_copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string error_template = "/tmp/veltrane-harness-XXXXXX";
    const int error_fd = mkstemp(error_template.data());
    if (error_fd < 0) std::abort();
    error_path_ = error_template;
    // A server that dies makes writes fail instead of ending the test, while
    // any server lives (a server that has gone is replaced before it is
    // destroyed).
    if (live_servers_++ == 0) sigpipe_before_ = signal(SIGPIPE, SIG_IGN);
    int to_server[2], from_server[2];
    if (pipe2(to_server, O_CLOEXEC) != 0 || pipe2(from_server, O_CLOEXEC) != 0) std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      dup2(to_server[0], STDIN_FILENO);
      dup2(from_server[1], STDOUT_FILENO);
      // Its own error stream (the warm-up's log lines; why it ended, when it
      // does) goes to a file; each check's is in its record.
      dup2(error_fd, STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(error_fd);
    close(to_server[0]);
    close(from_server[1]);
    to_ = fdopen(to_server[1], "w");
    from_ = fdopen(from_server[0], "r");
  }
  ~HarnessServer() {
    std::fclose(to_);
    std::fclose(from_);
    int status = 0;
    waitpid(pid_, &status, 0);
    unlink(error_path_.c_str());
    if (--live_servers_ == 0) signal(SIGPIPE, sigpipe_before_);
  }
  HarnessServer(const HarnessServer&) = delete;
  HarnessServer& operator=(const HarnessServer&) = delete;

  pid_t pid() const { return pid_; }

  // The last `bytes` of the server's own error stream.
  std::string error_tail(std::size_t bytes = 1500) const {
    std::string text;
    if (std::FILE* file = std::fopen(error_path_.c_str(), "rb")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
      std::fclose(file);
    }
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
  }

  // nullopt when the server itself has gone.
  std::optional<CheckRecord> check(const std::string& path) {
    std::fprintf(to_, "%s\n", path.c_str());
    std::fflush(to_);
    char kind[32] = {};
    std::size_t out_size = 0, err_size = 0;
    CheckRecord record;
    if (std::fscanf(from_, "RESULT %31s %d %zu %zu", kind, &record.code, &out_size, &err_size) != 4 ||
        std::fgetc(from_) != '\n')
      return std::nullopt;
    record.kind = kind;
    record.out.resize(out_size);
    record.err.resize(err_size);
    if (std::fread(record.out.data(), 1, out_size, from_) != out_size ||
        std::fread(record.err.data(), 1, err_size, from_) != err_size)
      return std::nullopt;
    return record;
  }

 private:
  pid_t pid_ = -1;
  std::string error_path_;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
  static inline int live_servers_ = 0;
  static inline void (*sigpipe_before_)(int) = SIG_DFL;
};

}  // namespace veltrane::testing::hostile
