#!/usr/bin/env bash
# Soak run: the whole show headless at 1920x1080 for SOAK_SECONDS (default
# 600; the show holds its last state after its timeline ends). Resident memory
# (VmRSS of /proc/<pid>/status) is sampled every SAMPLE_EVERY seconds (10);
# after the first minute it must not grow by more than GROWTH_LIMIT_MIB (16).
# Also records the GL errors the driver raised and the frame-time trend per
# minute. bench/soak_report.sh writes the results to bench/soak_results.md
# (RESULTS names another file; KEEP_RUN=DIR keeps the raw files in DIR).
# Exit status 0 when the memory goal is met, 1 when it is not, 2 when the run
# itself failed. See bench/show_README.md.
set -euo pipefail
source "$(dirname "$0")/show_common.sh"

SOAK_SECONDS=${SOAK_SECONDS:-600}
SAMPLE_EVERY=${SAMPLE_EVERY:-10}

show_build
if [[ -n ${KEEP_RUN:-} ]]; then
  RUN=$KEEP_RUN
  mkdir -p "$RUN"
  rm -f "$RUN/rss.txt"
else
  RUN=$(mktemp -d)
  trap 'rm -rf "$RUN"' EXIT
fi

load_average > "$RUN/load.start"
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
load_average > "$RUN/load.end"
touch "$RUN/rss.txt" "$RUN/frames.txt"

if [[ $status != 0 || -z $(bench_value "$RUN/bench.log" frames) ]]; then
  echo "the soak run failed (exit status $status):" >&2
  tail -n 20 "$RUN/bench.log" >&2
  exit 2
fi
SOAK_SECONDS=$SOAK_SECONDS SAMPLE_EVERY=$SAMPLE_EVERY "$BENCH_ROOT/bench/soak_report.sh" "$RUN"
