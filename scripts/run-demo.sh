#!/usr/bin/env bash
# Installs what is missing, builds, generates the scene and starts the demo
# from the folder that holds res/models/final/final.glb.
# With a display ($DISPLAY set) the demo opens on it and runs until closed.
# Without one it runs under Xvfb with software OpenGL for the length of the
# show (SHOW_SECONDS, default 65) and saves a screenshot every few seconds
# (SHOT_EVERY, default 5) into screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
scripts/install-deps.sh
scripts/build.sh build
cd build/assets

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$ROOT/build/src/veltrane"
fi

source "$ROOT/scripts/gl-env.sh"
SHOTS="$ROOT/screenshots"
mkdir -p "$SHOTS"
SHOW_SECONDS=${SHOW_SECONDS:-65}
SHOT_EVERY=${SHOT_EVERY:-5}
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$1/build/src/veltrane" &
  pid=$!
  start=$SECONDS
  n=0
  while kill -0 $pid 2>/dev/null && (( SECONDS - start < $2 )); do
    sleep "$3"
    n=$((n + 1))
    import -window root "$4/shot-$(printf %03d $n).png" 2>/dev/null || true
  done
  if kill -0 $pid 2>/dev/null; then
    xdotool search --name "^Veltrane$" windowfocus key Escape 2>/dev/null || kill $pid
  fi
  wait $pid
' _ "$ROOT" "$SHOW_SECONDS" "$SHOT_EVERY" "$SHOTS"
echo "Screenshots in $SHOTS"
