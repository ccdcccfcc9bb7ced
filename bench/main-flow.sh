#!/usr/bin/env bash
# Benchmarks of the launcher's main job, each against a bare Qt program in the same
# run (bench/BareWebView.cpp, bench/BareWidgets.cpp), under Xvfb with the local portal:
#   1. start-up: from starting quillet3 (mode 3) to the first completed load of a
#      small login page in its tab process, against bare-webview loading the same
#      page, with the steps of the launcher's processes (bench/login-start.py);
#   2. the portal shortcut ("/web6182D", mode 1) as a whole process, time and peak
#      memory, against bare-widgets making its application object and ending;
#   3. CPU of the launcher process with three tabs idle on the game page, over 30 s
#      (a clock tick is 0.03 % of it);
#   4. memory (PSS, shared pages counted once per process tree) of the launcher
#      process against bare-widgets showing a 1280×800 window, and of each tab
#      process with its engine helpers against bare-webview showing the game page.
# Runs alternate between the launcher and its yardstick; medians count.
# Usage: bench/main-flow.sh [runs]   (build/ must hold quillet3, bare-webview and
# bare-widgets: scripts/bench builds them)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
build=$root/build
work=$(mktemp -d /tmp/orvane-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pkill -f "$work/data/6182/GameLogin/quillet3" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source bench/common.sh
use_bench_home "$work"
start_display :93
start_portal "$build" "$work"
install_launcher "$build"

now_ms() { date +%s%3N; }
# Runs a command and prints the milliseconds until a line of its output matches.
time_until() {
  local pattern=$1; shift
  local start; start=$(now_ms)
  local result=
  coproc RUN { exec "$@" 2>&1; }
  local run_pid=$RUN_PID
  while IFS= read -r -t 60 line <&"${RUN[0]}"; do
    if [[ $line == *"$pattern"* ]]; then result=$(( $(now_ms) - start )); break; fi
  done
  pkill -P "$run_pid" 2>/dev/null || true
  kill "$run_pid" 2>/dev/null || true
  pkill -9 -f "$program" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  while pgrep -f "$program" >/dev/null; do sleep 0.1; done
  sleep 0.5
  echo "${result:-timeout}"
}

echo "== 1. Start-up to the login page's first completed load, a small login page (${BENCH_STARTUP_RUNS:-$((runs * 3))} runs each, alternating)"
curl -s "$base/__control/loginpage?size=small" >/dev/null
python3 bench/login-start.py "$program" "$build/bare-webview" "$base/yxorvn/wd" "${BENCH_STARTUP_RUNS:-$((runs * 3))}"
curl -s "$base/__control/loginpage?size=full" >/dev/null

echo "== 2. The portal shortcut (/web6182D) as a whole process ($((runs * 4)) runs each, alternating)"
# Wall time in ms and peak resident memory in KiB of one run, on one line.
short_run() {
  local t0 t1
  t0=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" -v m="$(cat "$work/rss")" 'BEGIN { printf "%.1f %d\n", (b - a) * 1000, m }'
}
: > "$work/mode1"; : > "$work/bareapp"
for _ in $(seq $((runs * 4))); do
  short_run "$program" /web6182D >> "$work/mode1"
  short_run "$build/bare-widgets" app >> "$work/bareapp"
done
col_median() { cut -d' ' -f"$1" "$2" | median; }
mt=$(col_median 1 "$work/mode1"); mm=$(col_median 2 "$work/mode1")
bt=$(col_median 1 "$work/bareapp"); bm=$(col_median 2 "$work/bareapp")
awk -v mt="$mt" -v mm="$mm" -v bt="$bt" -v bm="$bm" 'BEGIN {
  printf "launcher /web6182D: %.1f ms, peak %.1f MiB\n", mt, mm / 1024
  printf "bare QApplication:  %.1f ms, peak %.1f MiB\n", bt, bm / 1024
  printf "ratio: time %.2f (target at most 1.5), peak memory %.2f (target at most 2.5)\n", mt / bt, mm / bm }'

echo "== 3. Three tabs idle on the game page"
[ -n "${BENCH_DEBUG:-}" ] && set -x
pkill -9 -f "$program" 2>/dev/null || true
while pgrep -f "$program" >/dev/null; do sleep 0.2; done
open_three_tabs
xdotool mousemove 5 790   # the pointer away from the games: nobody plays
sleep 15                  # the games slow down when nobody plays
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks "$launcher"); sleep 30; t1=$(ticks "$launcher")
awk -v d=$((t1 - t0)) -v hz="$hz" 'BEGIN { printf "launcher CPU over 30 s: %.2f%% of one core (target under 0.2%%)\n", 100 * d / hz / 30 }'

echo "== 4. Memory (PSS, MiB; USS, the pages no other process shares, in brackets)"
# A process and all its descendants.
tree() { echo "$1"; for c in $(pgrep -P "$1"); do tree "$c"; done; }
# Sums a field of smaps_rollup over a process tree, in MiB.
sum_kb() { local sum=0 p v; for p in $(tree "$2"); do v=$(awk -v k="$1" '$1 == k {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0); sum=$((sum + ${v:-0})); done; echo "$sum"; }
pss() { echo $(($(sum_kb Pss: "$1") / 1024)); }
uss() { echo $((($(sum_kb Private_Clean: "$1") + $(sum_kb Private_Dirty: "$1")) / 1024)); }
# The bare program runs beside the tabs before anything is read: shared pages are
# split among the processes that map them at the moment of reading, so both sides
# are read at the same moment.
"$build/bare-webview" "$base/game.htm?server=S&account=A" >/dev/null 2>&1 & bare=$!
pids+=("$bare")
"$build/bare-widgets" window >/dev/null 2>&1 & barewin=$!
pids+=("$barewin")
sleep 15
pss_kb() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }
lk=$(pss_kb "$launcher"); wk=$(pss_kb "$barewin")
awk -v l="$lk" -v w="$wk" 'BEGIN {
  printf "launcher process alone (main window, three tabs): %.1f; bare-widgets 1280x800 window: %.1f; ratio %.2f (target at most 3)\n",
         l / 1024, w / 1024, l / w }'
kill "$barewin"
echo "launcher process tree (the main window and its tabs): $(pss "$launcher") ($(uss "$launcher"))"
game=
for t in $(pgrep -f "$program /newgm"); do echo "tab process $t with its engine: $(pss "$t") ($(uss "$t"))"; game=$t; done
tab_mb=$(pss "$game"); tab_uss=$(uss "$game")
bare_mb=$(pss "$bare"); bare_uss=$(uss "$bare")
echo "bare-webview on the game page with its engine: $bare_mb ($bare_uss)"
awk -v t="$tab_mb" -v b="$bare_mb" -v tu="$tab_uss" -v bu="$bare_uss" \
  'BEGIN { printf "extra tab / bare: %.2f PSS, %.2f USS (target at most 1.1)\n", t / b, tu / bu }'
