// load_check FILE
//   Loads one glTF (".gltf") or GLB file as the program does and ends with
//   status 0 when it loaded, 1 when the import failed or the load stopped
//   fatally, 2 when the harness itself could not run (usage, no OpenGL
//   context). The last line on the standard output names the outcome. A
//   FILE that begins with "-" is taken for an option: write "./-name".
//
// load_check --help
//   Prints the usage line and ends with status 0.
//
// load_check --serve TIME_LIMIT_MS ADDRESS_SPACE_MB [WARM_UP_FILE...]
//   Reads file paths from the standard input, one a line, and has a worker
//   process check each, bounded in time (TIME_LIMIT_MS from 1 to 2147483647)
//   and, unless ADDRESS_SPACE_MB is 0, in address space (in MiB, up to
//   2^44 - 1, so that the bytes fit 64 bits). A limit that is not wholly
//   digits or lies outside its range is a usage error, named on the error
//   stream. For each path it writes
//   "RESULT <exited|signalled|timeout> <status or signal> <out bytes> <err bytes>\n"
//   followed by the check's standard output and error. "exited" with the
//   check's status when the worker lives on or exited; a check that crashes,
//   hangs or ends the worker otherwise ends it, and the next file gets a new
//   worker.
//   The server itself never opens an OpenGL context: a process that forks
//   while it holds one leaves the driver's threads and device state half
//   alive in the child, which hangs on some drivers. Each worker opens its
//   own, builds the geometry program and checks the warm-up files (so that
//   the driver has compiled its shader variants for their vertex layouts)
//   before its first file: a suite of thousands of files pays for the
//   driver, the context and the shader compiles once per worker. The server
//   ends with status 2 when a worker cannot prepare itself.

#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "hidden_window/hidden_window.hpp"
#include "load_check/bounded_worker.hpp"
#include "load_check/command_line.hpp"
#include "load_check/scene_check.hpp"

namespace {

using namespace veltrane::tools;

// Checks the file and prints its outcome line after what the check wrote to
// the error stream; returns the exit status the outcome asks for.
int report(SceneChecker& checker, const std::string& path) {
  const auto result = checker.check(path);
  std::fflush(stderr);
  std::printf("%s\n", outcome_line(result).c_str());
  return exit_status(result);
}

// Runs in the checked process; never returns.
[[noreturn]] void check_and_exit(SceneChecker& checker, const std::string& path) {
  const int status = report(checker, path);
  std::fflush(nullptr);
  std::_Exit(status);
}

const char* kind_name(ChildEnd::Kind kind) {
  switch (kind) {
    case ChildEnd::Kind::Exited: return "exited";
    case ChildEnd::Kind::Signalled: return "signalled";
    case ChildEnd::Kind::TimedOut: return "timeout";
  }
  return "?";
}

int serve(const std::vector<std::string>& warm_up, const ChildLimits& limits) {
  // A worker that dies before it reads its file must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<SceneChecker> checker;  // the worker's own, made by `prepare`
  const auto prepare = [&] {
    if (veltrane::open_hidden_gl_window("load_check") == nullptr) std::_Exit(2);
    checker = std::make_unique<SceneChecker>(/*draw=*/true);
    for (const auto& file : warm_up) checker->check(file);
  };
  const auto check = [&](const std::string& path) { return report(*checker, path); };

  std::unique_ptr<BoundedWorker> worker;
  std::string path;
  while (std::getline(std::cin, path)) {
    if (!worker || !worker->alive()) {
      worker = std::make_unique<BoundedWorker>(prepare, check, limits);
      if (!worker->ready()) {
        std::fprintf(stderr, "load_check: a worker ended before it was ready to check files\n");
        return 2;
      }
    }
    const ChildEnd end = worker->run(path);
    std::printf("RESULT %s %d %zu %zu\n", kind_name(end.kind), end.code, end.out.size(), end.err.size());
    std::fwrite(end.out.data(), 1, end.out.size(), stdout);
    std::fwrite(end.err.data(), 1, end.err.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const LoadCheckCommand command = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.kind) {
    case LoadCheckCommand::Kind::Help:
      std::printf("%s\n", LOAD_CHECK_USAGE);
      return 0;
    case LoadCheckCommand::Kind::Usage:
      if (!command.error.empty()) std::fprintf(stderr, "load_check: %s\n", command.error.c_str());
      std::fprintf(stderr, "%s\n", LOAD_CHECK_USAGE);
      return 2;
    case LoadCheckCommand::Kind::Serve:
      // ctest runs many servers at once: one rasteriser thread for each
      // worker keeps the machine's cores for the checks.
      setenv("LP_NUM_THREADS", "0", 1);
      veltrane::logging::install();
      return serve(command.warm_up, command.limits);
    case LoadCheckCommand::Kind::CheckFile:
      break;
  }
  veltrane::logging::install();
  if (veltrane::open_hidden_gl_window("load_check") == nullptr) return 2;
  SceneChecker checker(/*draw=*/true);
  check_and_exit(checker, command.file);
}
