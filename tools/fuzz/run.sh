#!/usr/bin/env bash
# Builds the scene fuzz target with AFL++ instrumentation and AddressSanitizer
# into build-fuzz/ and fuzzes it. Usage (from anywhere):
#   tools/fuzz/run.sh [SECONDS]       (default: until interrupted)
# Needs the Debian package afl++ (apt-get install afl++). Findings land in
# build-fuzz/findings/default/{crashes,hangs}; replay one with
#   build-fuzz/tools/fuzz/scene_fuzz FILE
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD_DIR:-build-fuzz}
SAMPLES=${VELTRANE_SAMPLES_DIR:-$(pwd)/tests/data/gltf-samples}

# Debian's gcc plugin of AFL++ refuses the installed gcc, so the target is
# instrumented by afl-g++'s assembler mode.
export AFL_USE_ASAN=1
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=afl-gcc -DCMAKE_CXX_COMPILER=afl-g++ \
  -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target scene_fuzz

# Seed corpus: the GLB samples (the demo's own scene file is beyond afl-fuzz's
# 1 MB input limit; the mutation suite covers it).
mkdir -p "$BUILD/seeds"
cp "$SAMPLES"/*.glb "$BUILD/seeds/"

TIME_ARGS=()
if [[ $# -ge 1 ]]; then TIME_ARGS=(-V "$1"); fi
# An input already fuzzed before resumes its queue.
INPUT=(-i "$BUILD/seeds")
if [[ -d "$BUILD/findings/default/queue" ]]; then INPUT=(-i -); fi
export AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
exec afl-fuzz "${INPUT[@]}" -o "$BUILD/findings" -x tools/fuzz/gltf.dict -m none -t 2000 \
  "${TIME_ARGS[@]}" -- "$BUILD/tools/fuzz/scene_fuzz" @@
