// scene_fuzz FILE: the coverage-guided fuzz target. Loads one GLB file with
// the scene manager and updates its scenes, against stub OpenGL entry points
// (no driver, no X server: thousands of runs a second). A fatal stop or a
// failed import is a normal end; only a crash or a sanitizer report is a
// finding. Build and run: see README.md.

#include <cstdio>
#include <cstdlib>

#include "load_check/scene_check.hpp"
#include "stub_gl.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scene_fuzz FILE\n");
    return 2;
  }
  veltrane::tools::load_stub_gl();
  veltrane::tools::SceneChecker checker(/*draw=*/false);
  const auto result = checker.check(argv[1]);
  std::fflush(stdout);
  // No exit handlers: every run ends the same quick way.
  std::_Exit(veltrane::tools::exit_status(result));
}
