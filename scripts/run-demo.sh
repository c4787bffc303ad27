#!/usr/bin/env bash
# Installs what the demo needs (scripts/install-deps.sh demo), builds only the
# program and its scene file into build-demo/ (no tests, no benchmarks) and
# starts the demo from the folder that holds res/models/final/final.glb.
# With a display ($DISPLAY set) the demo opens on it and runs until closed.
# Without one it runs under Xvfb with software OpenGL for the length of the
# show (SHOW_SECONDS, by default the program's own show length, read by
# scripts/show-length.sh; counted from "Starting render loop...") and saves a
# screenshot at each of SHOT_TIMES seconds of the show (default
# "5 20 40 52 60") into screenshots/show-<seconds>s.png.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-demo
source scripts/show-length.sh
scripts/install-deps.sh demo
TARGETS="veltrane veltrane_scene_file" scripts/build.sh "$BUILD" -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF
cd "$BUILD/assets"

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$BUILD/src/veltrane"
fi

source "$ROOT/scripts/gl-env.sh"
SHOTS="$ROOT/screenshots"
mkdir -p "$SHOTS"
SHOW_SECONDS=${SHOW_SECONDS:-$SHOW_LENGTH_S}
SHOT_TIMES=${SHOT_TIMES:-"5 20 40 52 60"}
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -u
  log=$(mktemp)
  trap "rm -f \"$log\"" EXIT
  "$1/src/veltrane" > >(tee "$log") &
  pid=$!
  # The show starts with the render loop, after the start-up.
  until grep -q "Starting render loop..." "$log"; do
    kill -0 $pid 2>/dev/null || { wait $pid; exit $?; }
    sleep 0.2
  done
  start_us=${EPOCHREALTIME/./}
  sleep_until() {
    local left_us=$((start_us + $1 * 1000000 - ${EPOCHREALTIME/./}))
    if ((left_us > 0)); then sleep "$((left_us / 1000000)).$(printf %06d $((left_us % 1000000)))"; fi
  }
  for t in $3; do
    sleep_until "$t"
    kill -0 $pid 2>/dev/null || break
    import -window root "$4/show-$(printf %02d "$t")s.png" 2>/dev/null || true
  done
  sleep_until "$2"
  if kill -0 $pid 2>/dev/null; then
    xdotool search --name "^Veltrane$" windowfocus key Escape 2>/dev/null || kill $pid
  fi
  wait $pid
' _ "$BUILD" "$SHOW_SECONDS" "$SHOT_TIMES" "$SHOTS"
echo "Screenshots in $SHOTS"
