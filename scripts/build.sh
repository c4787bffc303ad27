#!/usr/bin/env bash
# build.sh [FOLDER] [CMAKE_OPTION...]: configures the project into FOLDER
# (build/ when the first argument is missing or is an option, such as
# -DVELTRANE_TESTS=OFF) with the options given, and builds every target, or
# only those that TARGETS names (TARGETS="veltrane veltrane_scene_file"). The
# build type is the one the options name, else the one FOLDER was configured
# with (RelWithDebInfo for a new folder); scripts/test.sh's build/ is Release.
# A failed configure prints cmake's output.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
if [[ $# -gt 0 && $1 != -* ]]; then
  BUILD_DIR=$1
  shift
fi
if ! configure_log=$(cmake -S . -B "$BUILD_DIR" -G Ninja "$@" 2>&1); then
  printf '%s\n' "$configure_log" >&2
  echo "build.sh: configuring $BUILD_DIR failed" >&2
  exit 1
fi
targets=()
for target in ${TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" "${targets[@]}"
