#!/usr/bin/env bash
# soak_report.sh RUN_DIR: writes the results of a soak run from the files
# bench/soak_bench.sh leaves in RUN_DIR (bench.log, frames.txt, rss.txt,
# load.start, load.end) to RESULTS (bench/soak_results.md). The memory goal:
# from the first sample after SETTLE_SECONDS (60) on, resident memory grows
# by at most GROWTH_LIMIT_MIB (16). Exit status 0 when it is met, else 1.
set -euo pipefail
source "$(dirname "$0")/show_common.sh"

RUN=$1
SOAK_SECONDS=${SOAK_SECONDS:-600}
SAMPLE_EVERY=${SAMPLE_EVERY:-10}
SETTLE_SECONDS=${SETTLE_SECONDS:-60}
GROWTH_LIMIT_MIB=${GROWTH_LIMIT_MIB:-16}
RESULTS=${RESULTS:-$BENCH_ROOT/bench/soak_results.md}

# growth FROM_S: "first_s first_kib largest_kib last_kib slope_kib_per_min"
# over the samples from FROM_S on (least-squares slope).
growth() {
  awk -v from="$1" '
    $1 >= from {
      if (n == 0) { t = $1; base = $2 }
      if ($2 > max) max = $2
      last = $2; n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2
    }
    END {
      slope = (n > 1 && n * sxx != sx * sx) ? (n * sxy - sx * sy) / (n * sxx - sx * sx) * 60 : 0
      printf "%s %s %s %s %d\n", t, base, max, last, slope
    }' "$RUN/rss.txt"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

loop_s=$(bench_value "$RUN/bench.log" startup_to_loop_s)
show_end_s=$(awk -v l="$loop_s" -v s="$SHOW_LENGTH_S" 'BEGIN { printf "%d", l + s }')
read -r base_t base_rss max_rss last_rss slope < <(growth "$SETTLE_SECONDS")
read -r end_t end_rss end_max _ end_slope < <(growth "$show_end_s")
growth_kib=$(( ${max_rss:-0} - ${base_rss:-0} ))
end_growth_kib=$(( ${end_max:-0} - ${end_rss:-0} ))
limit_kib=$(( GROWTH_LIMIT_MIB * 1024 ))
met=$([[ -n ${base_rss:-} && $growth_kib -le $limit_kib ]] && echo yes || echo no)

{
  echo "# Soak run: the whole show headless for $SOAK_SECONDS s"
  echo
  echo "Written by \`bench/soak_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')," \
    "commit \`$(commit_line)\`."
  echo "Machine: $(machine_line)."
  echo "Load average (1, 5, 15 min): $(cat "$RUN/load.start") at the start," \
    "$(cat "$RUN/load.end") at the end (1-minute figure of every sample below)."
  echo "The software rasteriser runs on the machine's own cores, so any other load"
  echo "stretches the frame times (the show's own threads raise the load average too):"
  echo "compare them only between runs at similar load. The memory figures do not"
  echo "depend on the load."
  echo
  echo "| Figure | Value |"
  echo "|---|---|"
  echo "| start-up to the render loop | $loop_s s (the show's timeline ends about $show_end_s s after the start) |"
  echo "| frames drawn | $(bench_value "$RUN/bench.log" frames) |"
  echo "| fixed steps | $(bench_value "$RUN/bench.log" fixed_steps) |"
  echo "| GL errors raised (glGetError after every frame) | $(bench_value "$RUN/bench.log" gl_errors) |"
  echo "| resident memory at ${base_t:-?} s (after the first minute) | $(mib "${base_rss:-0}") MiB |"
  echo "| growth from then on (largest sample - that one) | $(mib "$growth_kib") MiB (goal: at most $GROWTH_LIMIT_MIB MiB) |"
  echo "| last sample - that one | $(mib "$(( ${last_rss:-0} - ${base_rss:-0} ))") MiB |"
  echo "| trend from then on (least squares) | $(mib "$slope") MiB per minute |"
  echo "| growth after the show's timeline ended (from ${end_t:-?} s) | $(mib "$end_growth_kib") MiB, trend $(mib "$end_slope") MiB per minute |"
  echo "| peak resident memory (VmHWM) | $(mib "$(bench_value "$RUN/bench.log" vm_hwm_kib)") MiB |"
  echo "| memory goal met | $met |"
  echo
  echo "## Frame time per minute of the run"
  echo
  echo "Frame time runs from one frame's end (swap, then glFinish) to the next; the"
  echo "first frame is left out. Percentiles are nearest-rank."
  echo
  echo "| minute of show time from | frames | median ms | p90 ms | mean ms | max ms |"
  echo "|---|---|---|---|---|---|"
  frame_groups "$RUN/frames.txt" 60 | awk '{ printf "| %d | %d | %.1f | %.1f | %.1f | %.1f |\n", $1 / 60, $2, $3, $4, $5, $6 }'
  echo
  echo "## Resident memory every $SAMPLE_EVERY s (seconds since the process started)"
  echo
  echo "| s | VmRSS MiB | load (1 min) |"
  echo "|---|---|---|"
  awk '{ printf "| %d | %.1f | %s |\n", $1, $2 / 1024, $3 }' "$RUN/rss.txt"
} > "$RESULTS"
echo "results in $RESULTS (memory goal met: $met)"
[[ $met == yes ]]
