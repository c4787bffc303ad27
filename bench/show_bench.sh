#!/usr/bin/env bash
# The whole show headless at 1920x1080: start-up time to the first frame,
# frames drawn, median and 90th-percentile frame time, fixed steps per frame,
# GL errors and peak memory. Runs for SHOW_SECONDS of show time (default the
# whole show, SHOW_LENGTH_S) or SHOW_FRAMES frames (0 = no limit), whichever
# ends first.
# Results go to bench/show_results.md (RESULTS names another file). Exit
# status 0 when every goal is met (start-up under 3 s, median frame under
# 300 ms, every frame after the first under 1 s, 90th percentile at most twice
# the median, no heap allocation by the program after its first three
# frames), 1 when not, 2 when a run failed. See bench/show_README.md.
set -euo pipefail
source "$(dirname "$0")/show_common.sh"

SHOW_SECONDS=${SHOW_SECONDS:-$SHOW_LENGTH_S}
SHOW_FRAMES=${SHOW_FRAMES:-0}
RESULTS=${RESULTS:-$BENCH_ROOT/bench/show_results.md}
STARTUP_GOAL_S=3
MEDIAN_GOAL_MS=300
LONGEST_GOAL_MS=1000
P90_GOAL_RATIO=2

# startup_gaps LOG T0: the longest stretches of the start-up, between two
# successive log lines (the first from T0, the process start) up to the
# render loop: "seconds|line before|line after", longest first.
startup_gaps() {
  awk -v t0="$(date -u -d "@$2" +%H:%M:%S.%N)" '
    function secs(stamp, part) { split(stamp, part, ":"); return part[1] * 3600 + part[2] * 60 + part[3] }
    BEGIN { prev = secs(t0); before = "(process start)" }
    /^\[/ {
      now = secs($2); line = $0
      sub(/^\[[^]]*\] \[[A-Z]+\] /, "", line)
      sub(/^\([0-9]+\) [^ ]+: /, "", line)
      printf "%.3f|%s|%s\n", now - prev, substr(before, 1, 60), substr(line, 1, 60)
      prev = now; before = line
      if (line ~ /Starting render loop\.\.\./) exit
    }' "$1" | sort -t'|' -k1,1gr | head -n 6
}

show_build
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT

# 1. The shipped program: from its start to its "Starting render loop..."
# line (the log's own time stamp); it is stopped right after.
load_start=$(load_average)
start_headless "$RUN/real.pid" "$RUN/real.log" stdbuf -oL "$BUILD_DIR/src/veltrane"
real_pid=$(cat "$RUN/real.pid")
for _ in $(seq 1200); do
  grep -q 'Starting render loop\.\.\.' "$RUN/real.log" && break
  kill -0 "$real_pid" 2>/dev/null || break
  sleep 0.1
done
line=$(grep -m1 'Starting render loop\.\.\.' "$RUN/real.log" || true)
kill "$real_pid" 2>/dev/null || true
wait "$XVFB_RUN_PID" || true
if [[ -z $line ]]; then
  echo "the program did not reach its render loop:" >&2
  tail -n 20 "$RUN/real.log" >&2
  exit 2
fi
stamp=$(sed -E 's/^\[([^]]+)\].*/\1/' <<< "$line")
real_loop_s=$(awk -v a="$(date -d "$stamp" +%s.%N)" -v b="$(cat "$RUN/real.pid.t0")" \
  'BEGIN { printf "%.3f", a - b }')

# 2. The show frame by frame (show_frames_bench: the same assembly and loop,
# glFinish after every swap).
load_bench=$(load_average)
start_headless "$RUN/bench.pid" "$RUN/bench.log" "$FRAMES_BENCH" \
  --seconds "$SHOW_SECONDS" --frames "$SHOW_FRAMES" --frames-out "$RUN/frames.txt"
status=0
wait "$XVFB_RUN_PID" || status=$?
load_end=$(load_average)
frames=$(bench_value "$RUN/bench.log" frames)
if [[ $status != 0 || -z $frames ]]; then
  echo "the frame run failed (exit status $status):" >&2
  tail -n 20 "$RUN/bench.log" >&2
  exit 2
fi

read -r _ timed median p90 mean max < <(frame_stats "$RUN/frames.txt")
first_ms=$(awk '$1 == 1 { print $3 }' "$RUN/frames.txt")
show_s=$(awk 'END { print $2 }' "$RUN/frames.txt")
steps=$(bench_value "$RUN/bench.log" fixed_steps)
first_swap_s=$(bench_value "$RUN/bench.log" startup_to_first_swap_s)
startup_met=$(below "$first_swap_s" "$STARTUP_GOAL_S")
median_met=$(below "$median" "$MEDIAN_GOAL_MS")
longest_met=$(below "$max" "$LONGEST_GOAL_MS")
# The ratio is rounded for the table only: the goal is judged on the figures.
p90_ratio=$(awk -v p="$p90" -v m="$median" 'BEGIN { printf "%.2f", (m > 0 ? p / m : 0) }')
p90_met=$(awk -v p="$p90" -v m="$median" -v r="$P90_GOAL_RATIO" 'BEGIN { print (m > 0 && p <= r * m) ? "yes" : "no" }')
allocating_frames=$(bench_value "$RUN/bench.log" allocating_frames)
late_allocations=$(bench_value "$RUN/bench.log" late_program_allocations)
late_allocating=$(bench_value "$RUN/bench.log" late_allocating_frames)
late_driver=$(bench_value "$RUN/bench.log" late_driver_allocations)
early_allocations=$(awk -v n="$allocating_frames" '$1 >= 2 && $1 <= n { s += $7 } END { print s + 0 }' "$RUN/frames.txt")
allocations_met=$([[ $late_allocations == 0 ]] && echo yes || echo no)

{
  echo "# The whole show, headless at 1920x1080"
  echo
  echo "Written by \`bench/show_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')," \
    "commit \`$(commit_line)\`."
  echo "Machine: $(machine_line)."
  echo "Load average (1, 5, 15 min): $load_start before the start-up run," \
    "$load_bench before the frame run, $load_end after it."
  echo "The software rasteriser runs on the machine's own cores, so any other load"
  echo "stretches these times (the show's own threads raise the load average during the"
  echo "frame run). Compare runs only at similar load."
  echo
  echo "| Figure | Value | Goal | Met |"
  echo "|---|---|---|---|"
  echo "| start-up: program start to \"Starting render loop...\" (\`veltrane\`, log time stamp) | $real_loop_s s | | |"
  echo "| start-up: process start to the render loop (\`show_frames_bench\`) | $(bench_value "$RUN/bench.log" startup_to_loop_s) s | | |"
  echo "| start-up: process start to the end of the first swap (\`show_frames_bench\`) | $first_swap_s s | under $STARTUP_GOAL_S s | $startup_met |"
  echo "| first frame | $first_ms ms | | |"
  echo "| frames drawn in $show_s s of show time | $frames | | |"
  echo "| median frame (frames 2 to $frames) | $median ms | under $MEDIAN_GOAL_MS ms | $median_met |"
  echo "| 90th-percentile frame | $p90 ms ($p90_ratio × the median) | at most $P90_GOAL_RATIO × the median | $p90_met |"
  echo "| mean / longest frame (frames 2 to $frames) | $mean / $max ms | longest under $LONGEST_GOAL_MS ms | $longest_met |"
  echo "| fixed steps per frame (mean) | $(awk -v s="$steps" -v f="$frames" 'BEGIN { printf "%.1f", s / f }') | | |"
  echo "| GL errors raised (glGetError after every frame) | $(bench_value "$RUN/bench.log" gl_errors) | | |"
  echo "| peak resident memory (VmHWM) | $(awk -v k="$(bench_value "$RUN/bench.log" vm_hwm_kib)" 'BEGIN { printf "%.1f", k / 1024 }') MiB | | |"
  echo "| heap allocations by the program, frames 2 to $allocating_frames | $early_allocations | | |"
  echo "| heap allocations by the program after frame $allocating_frames | $late_allocations ($late_allocating frames with any) | 0 | $allocations_met |"
  echo "| heap allocations by the driver after frame $allocating_frames (shader variants built when the show first needs them) | $late_driver | | |"
  echo
  echo "A frame's time runs from the end of one frame (swap, then glFinish) to the end"
  echo "of the next; it includes the fixed steps, the draw and the swap. Percentiles are"
  echo "nearest-rank. Per-pass GPU times are in \`pipeline_passes_results.md\`,"
  echo "\`volume_passes_results.md\` and \`particle_render_results.md\`, the particle step"
  echo "in \`particle_update_results.md\`, the start-up density fill in"
  echo "\`density_fill_results.md\`. Heap allocations are counted by a counting"
  echo "operator new in \`show_frames_bench\`, per frame; those made while the program is"
  echo "inside an OpenGL call or the swap are the driver's (its shader compiler is C++)."
  echo
  echo "## Where the start-up goes"
  echo
  echo "The longest stretches between two successive log lines of \`veltrane\` before"
  echo "its render loop:"
  echo
  echo "| s | from | to |"
  echo "|---|---|---|"
  startup_gaps "$RUN/real.log" "$(cat "$RUN/real.pid.t0")" |
    awk -F'|' '{ printf "| %s | `%s` | `%s` |\n", $1, $2, $3 }'
  echo
  echo "## Frame time through the show"
  echo
  echo "| show s from | frames | median ms | p90 ms | mean ms | max ms |"
  echo "|---|---|---|---|---|---|"
  frame_groups "$RUN/frames.txt" 10 | awk '{ printf "| %d | %d | %.1f | %.1f | %.1f | %.1f |\n", $1, $2, $3, $4, $5, $6 }'
} > "$RESULTS"
echo "results in $RESULTS (goals met: start-up $startup_met, median $median_met, longest $longest_met," \
  "90th percentile $p90_met, allocations $allocations_met)"
[[ $startup_met == yes && $median_met == yes && $longest_met == yes && $p90_met == yes && $allocations_met == yes ]]
