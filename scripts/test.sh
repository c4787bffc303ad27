#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite under a
# private X server with software OpenGL 4.6.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
source scripts/gl-env.sh
JOBS=${JOBS:-$(nproc)}
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" "$@"
