#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite under a
# private X server with software OpenGL 4.6: first the normal build on Mesa's
# llvmpipe, then its OpenGL tests again on Mesa's zink, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer on llvmpipe (SANITIZE=0
# skips the last). JOBS sets how many tests run at once (default: one per
# core). Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/gl-env.sh
JOBS=${JOBS:-$(nproc)}

report_hostile() {
  if compgen -G "$1/hostile-report/*.txt" >/dev/null; then
    echo "== Hostile scene files ($1) =="
    cat "$1"/hostile-report/*.txt
  fi
}

scripts/build.sh build
VELTRANE_EXPECTED_RENDERER=llvmpipe xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" "$@"
report_hostile build

# zink implements OpenGL on Vulkan, here on Mesa's software Vulkan driver
# (lavapipe): it compiles every shader through SPIR-V and follows Vulkan's
# rules, so it differs from llvmpipe where drivers may. It gives a 4.6 core
# context without the version overrides. Its frames do not reach the X
# server's screen, so a test that read the screen could not run here; none
# does: the end-to-end runs read what the program reports and the frames it
# saves of itself, which it reads back with OpenGL, and run here too.
run_on_zink() (
  unset MESA_GL_VERSION_OVERRIDE MESA_GLSL_VERSION_OVERRIDE
  XDG_RUNTIME_DIR=$(mktemp -d)
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export XDG_RUNTIME_DIR LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink VELTRANE_EXPECTED_RENDERER=zink
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure -j "$JOBS" -LE 'glsl|case_names' "$@"
)
echo "== The OpenGL tests on zink =="
run_on_zink "$@"
report_hostile build

if [[ "${SANITIZE:-1}" != 0 ]]; then
  scripts/build.sh build-asan -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=OFF
  # The sanitizer settings of each test are in its ctest environment. The
  # mutants of the demo's own large scene file take seconds each under the
  # sanitizers; they run in the normal build, the small fixtures' run here.
  VELTRANE_EXPECTED_RENDERER=llvmpipe xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" \
    -E 'HostileFiles.*_final_glb' "$@"
  report_hostile build-asan
fi
