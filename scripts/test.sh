#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite under a
# private X server with software OpenGL 4.6: first the normal build on Mesa's
# llvmpipe, with every test program then run whole and shuffled, then its
# OpenGL tests again on Mesa's zink, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer on llvmpipe (SANITIZE=0 skips the last). JOBS
# sets how many tests run at once (default: one per core). Extra arguments go
# to ctest.
# The two builds use both compilers the tree builds with, in two build types:
# build/ is made by g++ in Release (its -O3 inlines, and so links, otherwise
# than the -O2 of RelWithDebInfo, the tree's default), build-asan/ by clang 19
# in RelWithDebInfo, whose sanitizers are the reference ones. A compiler or
# linker warning fails either build (VELTRANE_WERROR).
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

scripts/build.sh build -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANE_WERROR=ON
VELTRANE_EXPECTED_RENDERER=llvmpipe xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" "$@"
report_hostile build

# ctest starts every test in a process of its own. Here every test program
# runs whole in one process, its tests shuffled with one seed for all and
# repeated: a test that leaves process-wide state behind (texture units, the
# GLFW library, the GL context's state, the working directory, a logger's
# level) fails another.
# The end-to-end runs and the hostile files take minutes and run once.
# SHUFFLE_SEED sets the seed; WHOLE=0 skips these runs. The programs are
# those of the configured tree, one case_names check each, so a program left
# in build/ by a folder since removed does not run.
run_whole() {
  local seed=$1 logs=$PWD/build/whole-runs failed=0 name repeat start status
  if ! [[ $seed =~ ^[0-9]+$ ]] || ((10#$seed < 1 || 10#$seed > 99999)); then
    echo "SHUFFLE_SEED must be a number from 1 to 99999 (with 0 GoogleTest takes one from the clock)" >&2
    return 2
  fi
  seed=$((10#$seed))
  local programs
  programs=$(ctest --test-dir build -N -R '^case_names[.]' | sed -nE 's/.*case_names[.](tests_[a-z0-9_]+)$/\1/p')
  if [[ -z $programs ]]; then
    echo "ctest lists no test program in build/" >&2
    return 2
  fi
  rm -rf "$logs" && mkdir -p "$logs"
  echo "== Every test program whole, shuffled with seed $seed =="
  for name in $programs; do
    repeat=2
    [[ $name == tests_e2e || $name == tests_hostile ]] && repeat=1
    start=$SECONDS
    if (cd build/tests && VELTRANE_EXPECTED_RENDERER=llvmpipe xvfb-run -a -s "-screen 0 1920x1080x24" \
          timeout 1800 "./$name" --gtest_shuffle --gtest_random_seed="$seed" --gtest_repeat=$repeat) >"$logs/$name.log" 2>&1; then
      echo "$name: passed ($((SECONDS - start)) s)"
    else
      status=$?
      failed=1
      echo "$name: FAILED with exit status $status ($((SECONDS - start)) s); its output is in build/whole-runs/$name.log"
      # The tests that failed, once each; and the last lines when the program
      # did not end as GoogleTest ends on failed tests (a crash, a timeout).
      sed -nE 's/^\[  FAILED  \] ([^ ,]+).* \([0-9]+ ms\)$/  \1/p' "$logs/$name.log" | sort -u
      ((status == 1)) || tail -n 20 "$logs/$name.log"
      echo "  again, from the repository's folder: (source scripts/gl-env.sh && cd build/tests &&" \
        "VELTRANE_EXPECTED_RENDERER=llvmpipe xvfb-run -a -s '-screen 0 1920x1080x24'" \
        "./$name --gtest_shuffle --gtest_random_seed=$seed --gtest_repeat=$repeat)"
    fi
  done
  return $failed
}
if [[ "${WHOLE:-1}" != 0 ]]; then
  run_whole "${SHUFFLE_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}"
fi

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
  scripts/build.sh build-asan -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=OFF
  # The sanitizer settings of each test are in its ctest environment. The
  # mutants of the demo's own large scene file take seconds each under the
  # sanitizers; they run in the normal build, the small fixtures' run here.
  VELTRANE_EXPECTED_RENDERER=llvmpipe xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-asan --output-on-failure -j "$JOBS" \
    -E 'HostileFiles.*_final_glb' "$@"
  report_hostile build-asan
fi
