// load_check FILE
//   Loads one glTF (".gltf") or GLB file as the program does and ends with
//   status 0 when it loaded, 1 when the import failed or the load stopped
//   fatally, 2 when the harness itself could not run (usage, no OpenGL
//   context). The last line on the standard output names the outcome.
//
// load_check --serve TIME_LIMIT_MS ADDRESS_SPACE_MB [WARM_UP_FILE...]
//   Opens the context once and checks the warm-up files in this process (so
//   that the driver has compiled its shader variants for their vertex
//   layouts), then reads file paths from the standard input, one a line, and
//   checks each in a forked child bounded in time and (unless 0) in address
//   space: a suite of thousands of files pays for the driver, the context and
//   the shader compiles once. For each path it writes
//   "RESULT <exited|signalled|timeout> <status or signal> <out bytes> <err bytes>\n"
//   followed by the child's standard output and error.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "application/hidden_window.hpp"
#include "core/log.hpp"
#include "load_check/bounded_child.hpp"
#include "load_check/scene_check.hpp"

namespace {

using namespace veltrane::tools;

// Runs in the checked process; never returns.
[[noreturn]] void check_and_exit(SceneChecker& checker, const std::string& path) {
  const auto result = checker.check(path);
  std::fflush(stderr);
  std::printf("%s\n", outcome_line(result).c_str());
  std::fflush(nullptr);
  std::_Exit(exit_status(result));
}

const char* kind_name(ChildEnd::Kind kind) {
  switch (kind) {
    case ChildEnd::Kind::Exited: return "exited";
    case ChildEnd::Kind::Signalled: return "signalled";
    case ChildEnd::Kind::TimedOut: return "timeout";
  }
  return "?";
}

// The records go to the original standard output; the log lines of the
// warm-up and of this process go nowhere.
int serve(SceneChecker& checker, const ChildLimits& limits, std::FILE* records) {
  std::string path;
  while (std::getline(std::cin, path)) {
    const ChildEnd end = run_bounded([&] { check_and_exit(checker, path); }, limits);
    std::fprintf(records, "RESULT %s %d %zu %zu\n", kind_name(end.kind), end.code, end.out.size(), end.err.size());
    std::fwrite(end.out.data(), 1, end.out.size(), records);
    std::fwrite(end.err.data(), 1, end.err.size(), records);
    std::fflush(records);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool serving = argc >= 4 && std::string(argv[1]) == "--serve";
  if (argc != 2 && !serving) {
    std::fprintf(stderr, "usage: load_check FILE | load_check --serve TIME_LIMIT_MS ADDRESS_SPACE_MB [WARM_UP_FILE...]\n");
    return 2;
  }
  // A forked child keeps only the thread that forked: the rasteriser must run
  // on the main thread.
  if (serving) setenv("LP_NUM_THREADS", "0", 1);
  veltrane::logging::install();
  if (veltrane::open_hidden_gl_window("load_check") == nullptr) return 2;
  SceneChecker checker(/*draw=*/true);
  if (!serving) check_and_exit(checker, argv[1]);
  const ChildLimits limits{std::chrono::milliseconds(std::stoll(argv[2])),
                           static_cast<std::size_t>(std::stoull(argv[3])) << 20};
  std::fflush(stdout);
  std::FILE* records = fdopen(dup(STDOUT_FILENO), "w");
  dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
  for (int i = 4; i < argc; ++i) checker.check(argv[i]);
  std::fflush(nullptr);
  return serve(checker, limits, records);
}
