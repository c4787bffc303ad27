#!/usr/bin/env bash
# Soak run: the whole show headless at 1920x1080 for SOAK_SECONDS (default
# 600; the show holds its last state after its timeline ends). Resident memory
# (VmRSS of /proc/<pid>/status) is sampled every SAMPLE_EVERY seconds (10);
# after the first minute it must not grow by more than GROWTH_LIMIT_MIB (16).
# Also records the GL errors the driver raised and the frame-time trend per
# minute. Results go to bench/soak_results.md (RESULTS names another file).
# Exit status 0 when the memory goal is met, 1 when it is not, 2 when the run
# itself failed. See bench/show_README.md.
set -euo pipefail
source "$(dirname "$0")/show_common.sh"

SOAK_SECONDS=${SOAK_SECONDS:-600}
SAMPLE_EVERY=${SAMPLE_EVERY:-10}
SETTLE_SECONDS=${SETTLE_SECONDS:-60}
GROWTH_LIMIT_MIB=${GROWTH_LIMIT_MIB:-16}
RESULTS=${RESULTS:-$BENCH_ROOT/bench/soak_results.md}

show_build
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"' EXIT

load_start=$(load_average)
start_headless "$RUN/pid" "$RUN/bench.log" "$FRAMES_BENCH" \
  --seconds "$SOAK_SECONDS" --frames 0 --frames-out "$RUN/frames.txt"
pid=$(cat "$RUN/pid")
t0=$(cat "$RUN/pid.t0")

# "seconds_since_start vm_rss_kib load_1min", one line per sample.
due=$SAMPLE_EVERY
while kill -0 "$pid" 2>/dev/null; do
  now=$(date +%s.%N)
  if awk -v now="$now" -v t0="$t0" -v due="$due" 'BEGIN { exit !(now - t0 >= due) }'; then
    rss=$(status_kib "$pid" VmRSS)
    [[ -n $rss ]] && echo "$due $rss $(cut -d' ' -f1 /proc/loadavg)" >> "$RUN/rss.txt"
    due=$((due + SAMPLE_EVERY))
  fi
  sleep 0.5
done
status=0
wait "$XVFB_RUN_PID" || status=$?
load_end=$(load_average)
touch "$RUN/rss.txt" "$RUN/frames.txt"

frames=$(bench_value "$RUN/bench.log" frames)
if [[ $status != 0 || -z $frames ]]; then
  echo "the soak run failed (exit status $status):" >&2
  tail -n 20 "$RUN/bench.log" >&2
  exit 2
fi

# Growth after the settling minute: the largest sample from then on against
# the first sample at or after it; also the last sample against that one.
read -r base_t base_rss max_rss last_rss < <(awk -v settle="$SETTLE_SECONDS" '
  $1 >= settle { if (base == "") { base = $2; t = $1 } if ($2 > max) max = $2; last = $2 }
  END { print t, base, max, last }' "$RUN/rss.txt")
growth_kib=$(( ${max_rss:-0} - ${base_rss:-0} ))
net_kib=$(( ${last_rss:-0} - ${base_rss:-0} ))
limit_kib=$(( GROWTH_LIMIT_MIB * 1024 ))
met=$([[ -n ${base_rss:-} && $growth_kib -le $limit_kib ]] && echo yes || echo no)
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

{
  echo "# Soak run: the whole show headless for $SOAK_SECONDS s"
  echo
  echo "Written by \`bench/soak_bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')," \
    "commit \`$(commit_line)\`."
  echo "Machine: $(machine_line)."
  echo "Load average (1, 5, 15 min): $load_start at the start, $load_end at the end."
  echo "The machine is shared: other builds and runs used the same cores, so the"
  echo "frame times are slower than on an idle machine; memory figures do not depend"
  echo "on the load."
  echo
  echo "| Figure | Value |"
  echo "|---|---|"
  echo "| frames drawn | $frames |"
  echo "| fixed steps | $(bench_value "$RUN/bench.log" fixed_steps) |"
  echo "| GL errors raised (glGetError after every frame) | $(bench_value "$RUN/bench.log" gl_errors) |"
  echo "| resident memory at ${base_t:-?} s (after the first minute) | $(mib "${base_rss:-0}") MiB |"
  echo "| largest resident memory from then on | $(mib "${max_rss:-0}") MiB |"
  echo "| growth after the first minute (largest - first) | $(mib "$growth_kib") MiB (goal: at most $GROWTH_LIMIT_MIB MiB) |"
  echo "| last sample - first sample after the first minute | $(mib "$net_kib") MiB |"
  echo "| peak resident memory (VmHWM) | $(mib "$(bench_value "$RUN/bench.log" vm_hwm_kib)") MiB |"
  echo "| memory goal met | $met |"
  echo
  echo "## Frame time per minute of the run"
  echo
  echo "Frame time is the time from one frame's end (swap, then glFinish) to the next;"
  echo "the first frame is left out. Percentiles are nearest-rank."
  echo
  echo "| minute from | frames | median ms | p90 ms | mean ms | max ms |"
  echo "|---|---|---|---|---|---|"
  frame_groups "$RUN/frames.txt" 60 | awk '{ printf "| %d | %d | %.1f | %.1f | %.1f | %.1f |\n", $1 / 60, $2, $3, $4, $5, $6 }'
  echo
  echo "## Resident memory every $SAMPLE_EVERY s"
  echo
  echo "| s | VmRSS MiB | load (1 min) |"
  echo "|---|---|---|"
  awk '{ printf "| %d | %.1f | %s |\n", $1, $2 / 1024, $3 }' "$RUN/rss.txt"
} > "$RESULTS"
echo "results in $RESULTS (memory goal met: $met)"
[[ $met == yes ]]
