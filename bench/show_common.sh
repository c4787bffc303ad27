# Shared by bench/show_bench.sh and bench/soak_bench.sh (sourced, not run):
# the build of what they run, the show's length (SHOW_LENGTH_S, the program's
# own, from scripts/show-length.sh), headless starts, /proc figures and
# frame-time statistics over the frames file of show_frames_bench.
BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$BENCH_ROOT/build}
ASSETS=$BUILD_DIR/assets
FRAMES_BENCH=$BUILD_DIR/bench/show_frames_bench
source "$BENCH_ROOT/scripts/gl-env.sh"
source "$BENCH_ROOT/scripts/show-length.sh"
# The show as it ships: by the wall clock, saving no frames of itself.
unset VELTRANE_FRAME_TIME VELTRANE_SHOTS VELTRANE_SHOTS_DIR

# Builds only the benchmark, the program and the scene file, configuring the
# build folder first (with the project's default options) when it has not
# been configured (SKIP_BUILD=1 uses what is built already).
show_build() {
  [[ ${SKIP_BUILD:-0} == 1 ]] && return 0
  local targets="show_frames_bench veltrane veltrane_scene_file"
  if [[ -f $BUILD_DIR/CMakeCache.txt ]]; then
    cmake --build "$BUILD_DIR" -j"${BUILD_JOBS:-6}" --target $targets
  else
    CMAKE_BUILD_PARALLEL_LEVEL=${BUILD_JOBS:-6} TARGETS=$targets "$BENCH_ROOT/scripts/build.sh" "$BUILD_DIR"
  fi
}

# start_headless PIDFILE LOG COMMAND...: runs COMMAND from the assets folder
# under its own Xvfb (1920x1080) in the background. The command replaces the
# shell that records its pid in PIDFILE and the wall-clock time just before
# it starts in PIDFILE.t0. Sets XVFB_RUN_PID (wait on it for the end).
start_headless() {
  local pidfile=$1 log=$2
  shift 2
  rm -f "$pidfile" "$pidfile.t0"
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c \
    'cd "$1" && echo $$ > "$2" && date +%s.%N > "$2.t0" && exec "${@:3}"' \
    _ "$ASSETS" "$pidfile" "$@" > "$log" 2>&1 &
  XVFB_RUN_PID=$!
  local tries
  for tries in $(seq 300); do
    [[ -s $pidfile.t0 ]] && return 0
    sleep 0.1
  done
  echo "the headless run did not start (see $log)" >&2
  return 1
}

# status_kib PID KEY: a figure of /proc/PID/status in KiB ("" once gone).
status_kib() {
  awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status" 2>/dev/null || true
}

# bench_value LOG KEY: a "bench: KEY=value" summary line of show_frames_bench.
bench_value() {
  sed -n "s/^bench: $2=//p" "$1" | tail -n 1
}

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# frame_groups FRAMES SECONDS: one line per SECONDS-long slice of show time,
# "first_s frames median_ms p90_ms mean_ms max_ms". The first frame holds the
# first draw of every pass and is left out (the start-up figures cover it).
# Percentiles are nearest-rank.
frame_groups() {
  awk -v width="$2" '$1 >= 2 { print int($2 / width), $3 }' "$1" | sort -k1,1n -k2,2g |
    awk -v width="$2" '
      function flush() {
        if (n == 0) return
        median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        p90 = int(0.9 * n); if (p90 < 0.9 * n) p90++
        printf "%d %d %.1f %.1f %.1f %.1f\n", group * width, n, median, v[p90], sum / n, v[n]
      }
      NR == 1 || $1 != group { flush(); group = $1; n = 0; sum = 0 }
      { v[++n] = $2; sum += $2 }
      END { flush() }'
}

# frame_stats FRAMES: the same figures over the whole run, one line.
frame_stats() { frame_groups "$1" 1000000000; }

# yes when $1 < $2 (decimals), else no.
below() { awk -v a="$1" -v b="$2" 'BEGIN { print (a != "" && a < b) ? "yes" : "no" }'; }

# The machine line of a results file.
machine_line() {
  echo "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) hardware threads," \
    "software OpenGL (Mesa llvmpipe under Xvfb)"
}

commit_line() { git -C "$BENCH_ROOT" log -1 --format='%h %s' 2>/dev/null | cut -c1-80; }
