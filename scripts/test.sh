#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite under a
# private X server with software OpenGL 4.6: first the normal build, then the
# same build's OpenGL tests on a second implementation (zink), then a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (SANITIZE=0
# skips the last). Extra arguments go to ctest.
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
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" "$@"
report_hostile build

# The OpenGL tests once more on a second implementation: Mesa's zink, on the
# lavapipe Vulkan driver, which needs no version override. The end-to-end
# tests are left out: they read the screen through the X server, where zink's
# frames do not appear.
ZINK_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$ZINK_RUNTIME_DIR"
env -u MESA_GL_VERSION_OVERRIDE -u MESA_GLSL_VERSION_OVERRIDE \
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=zink XDG_RUNTIME_DIR="$ZINK_RUNTIME_DIR" \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" -LE 'e2e|glsl|case_names' "$@"
rm -rf "$ZINK_RUNTIME_DIR"
report_hostile build

if [[ "${SANITIZE:-1}" != 0 ]]; then
  scripts/build.sh build-asan -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=OFF
  # The sanitizer settings of each test are in its ctest environment. The
  # mutants of the demo's own large scene file take seconds each under the
  # sanitizers; they run in the normal build, the small fixtures' run here.
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" \
    -E 'HostileFiles.*_final_glb' "$@"
  report_hostile build-asan
fi
