#!/usr/bin/env bash
# Installs what the demo needs (scripts/install-deps.sh demo), builds only the
# program and its scene file into build-demo/ (no tests, no benchmarks) and
# starts the demo from the folder that holds res/models/final/final.glb.
# With a display ($DISPLAY set) the demo opens on it and runs until closed.
# Without one it runs under Xvfb with software OpenGL for the length of the
# show (SHOW_SECONDS, whole seconds from 1 to 999999999, by default the
# program's own show length, read by scripts/show-length.sh; counted from
# "Starting render loop...") and saves a screenshot at each of SHOT_TIMES
# seconds of the show (whole seconds parted by blanks, default
# "5 20 40 52 60"), in time order, into screenshots/show-<seconds>s.png;
# times past the show's end are left out. Both settings are read before
# anything is built: any other value stops the script with status 2.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-demo
source scripts/show-length.sh

DEFAULT_SHOT_TIMES="5 20 40 52 60"
MAX_SHOW_SECONDS=999999999

# Digits without their leading zeros ("007" is 7, "000" is 0), which the
# shell's arithmetic reads as decimal.
without_leading_zeros() {
  local digits=${1#"${1%%[!0]*}"}
  printf '%s' "${digits:-0}"
}

# Sets SHOW_SECONDS (the show's length) and SHOTS_KEPT (the shot times within
# it, in time order, once each) from the settings, or says what is wrong with
# them and returns 2.
read_show_settings() {
  local show=$SHOW_LENGTH_S
  if [[ -n ${SHOW_SECONDS:-} ]]; then
    show=$(without_leading_zeros "$SHOW_SECONDS")
    if ! [[ $SHOW_SECONDS =~ ^[0-9]+$ ]] || ((${#show} > ${#MAX_SHOW_SECONDS} || show < 1)); then
      echo "run-demo.sh: SHOW_SECONDS \"$SHOW_SECONDS\" is not a whole number of seconds from 1 to" \
        "$MAX_SHOW_SECONDS (unset or empty: the show's own $SHOW_LENGTH_S s)" >&2
      return 2
    fi
  fi
  local word
  local -a words=() kept=() past=()
  # Split at blanks (spaces, tabs, new lines), with no file-name expansion.
  read -r -d '' -a words <<<"${SHOT_TIMES:-$DEFAULT_SHOT_TIMES}" || true
  # The words joined by single spaces; blanks alone leave none.
  if ! [[ ${words[*]} =~ ^[0-9]+( [0-9]+)*$ ]]; then
    echo "run-demo.sh: SHOT_TIMES \"$SHOT_TIMES\" is not a list of whole seconds from 0 up parted by" \
      "blanks (unset or empty: \"$DEFAULT_SHOT_TIMES\")" >&2
    return 2
  fi
  for word in "${words[@]}"; do
    # A time with more digits than the show's length is past its end; one
    # with as many or fewer is a number that the shell's arithmetic holds.
    word=$(without_leading_zeros "$word")
    if ((${#word} > ${#show})) || ((word > show)); then
      past+=("$word")
    else
      kept+=("$word")
    fi
  done
  SHOW_SECONDS=$show
  SHOTS_KEPT=""
  if ((${#kept[@]} > 0)); then
    SHOTS_KEPT=$(printf '%s\n' "${kept[@]}" | sort -nu | paste -sd ' ')
  fi
  if ((${#past[@]} > 0)); then
    echo "run-demo.sh: no shot at $(printf '%s\n' "${past[@]}" | sort -nu | paste -sd ' ') s of SHOT_TIMES," \
      "past the show's end at $show s" >&2
  fi
}

if [[ -z "${DISPLAY:-}" ]]; then
  read_show_settings || exit 2
fi
scripts/install-deps.sh demo
TARGETS="veltrane veltrane_scene_file" scripts/build.sh "$BUILD" -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF
cd "$BUILD/assets"

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$BUILD/src/veltrane"
fi

source "$ROOT/scripts/gl-env.sh"
SHOTS="$ROOT/screenshots"
mkdir -p "$SHOTS"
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
' _ "$BUILD" "$SHOW_SECONDS" "$SHOTS_KEPT" "$SHOTS"
echo "Screenshots in $SHOTS"
