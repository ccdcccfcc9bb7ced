#!/usr/bin/env bash
# Benchmarks of the boss key and the idle main window, under Xvfb with the local
# portal (not part of the test run):
#   1. the launcher process with three tabs idle on the game page: CPU over 10 s,
#      the 400 ms sound poll and the keyboard watch included (target under 0.2% of
#      one core);
#   2. from the boss key's press (xdotool key F10) to the main window unmapped,
#      read from the X server's UnmapNotify (xev): median of 20 (target under 50 ms).
#      The time includes starting xdotool.
# Usage: bench/hot-keys.sh   (build/ must hold quillet3 and orvane-portal)
# BENCH_HOLD=SECONDS keeps the idle launcher running that long after step 1 (its pid
# and display printed), for a profiler.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
work=$(mktemp -d /tmp/orvane-bench-keys-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in $(pgrep -f "$work/data/6182/GameLogin/quillet3" || true); do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source bench/common.sh
use_bench_home "$work"
export QT_QPA_PLATFORM=xcb
start_display ":$((94 + RANDOM % 100))" -ardelay 60000
start_portal "$build" "$work"
install_launcher "$build"
open_three_tabs

echo "== 1. The launcher process with three idle tabs"
xdotool mousemove 5 790   # the pointer away from the games: nobody plays
sleep 15                  # the games slow down when nobody plays
# CPU time in nanoseconds per thread (schedstat), finer than the clock ticks of stat.
threads() { for t in /proc/"$1"/task/*; do echo "$(basename "$t") $(cat "$t/comm" | tr ' ' _) $(cut -d' ' -f1 "$t/schedstat")"; done; }
threads "$launcher" > "$work/cpu0"; sleep 10; threads "$launcher" > "$work/cpu1"
join <(sort "$work/cpu0") <(sort "$work/cpu1") | awk '
  { d = $5 - $3; total += d; if (d > 0) by[$2] += d }
  END {
    printf "launcher CPU over 10 s: %.3f%% of one core (target under 0.2%%)\n", total / 1e7
    for (n in by) printf "  thread %-20s %.3f%%\n", n, by[n] / 1e7
  }'

if [ -n "${BENCH_HOLD:-}" ]; then echo "launcher $launcher display $DISPLAY"; sleep "$BENCH_HOLD"; fi
echo "== 2. Boss key to the main window unmapped (20 presses)"
coproc XEV { exec stdbuf -oL xev -id "$main" -event structure; }
pids+=("$XEV_PID")
sleep 0.5
wait_for() { # reads xev's lines until one names the event $1
  local line
  while IFS= read -r -t 5 line <&"${XEV[0]}"; do [[ $line == "$1 event"* ]] && return 0; done
  return 1
}
: > "$work/boss.ms"
for _ in $(seq 20); do
  start=$EPOCHREALTIME
  xdotool key F10
  wait_for UnmapNotify || { echo "no unmap"; continue; }
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", (e - s) * 1000 }' >> "$work/boss.ms"
  sleep 0.3
  xdotool key F10
  wait_for MapNotify || echo "no map"
  sleep 0.5
done
echo "presses: $(tr '\n' ' ' < "$work/boss.ms")ms"
echo "median: $(median < "$work/boss.ms") ms (target under 50 ms)"
