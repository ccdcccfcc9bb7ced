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

mkdir -p "$work"/{home,data,config,run,tmp}
chmod 700 "$work/run"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb
display=:$((94 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -ardelay 60000 >/dev/null 2>&1 & pids+=($!)
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
"$build/orvane-portal" --port-file "$work/port" --log "$work/portal.log" >/dev/null & pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
base=http://127.0.0.1:$port
source bench/portal-ini.sh
portal_ini "$work/Portal.ini" "$port"
export QUILLET3_CONFIG=$work/Portal.ini
install=$XDG_DATA_HOME/6182/GameLogin
mkdir -p "$install"
cp "$build/quillet3" "$install/quillet3"
program=$install/quillet3

control() { curl -s -G "$base/__control/queue" "$@" >/dev/null; }
main_window() { pgrep -a -P "$launcher" | awk '$3 == "/newgm" {print substr($4, 2); exit}'; }
tabs() { xwininfo -children -id "$1" 2>/dev/null | grep -c '^ *0x[0-9a-f]* "6182Orvane"' || true; }
"$program" & launcher=$!
pids+=("$launcher")
for _ in $(seq 100); do [ -n "$(main_window)" ] && break; sleep 0.2; done
main=$(main_window)
for i in 1 2 3; do
  if [ "$i" -gt 1 ]; then
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --sync $((X + WIDTH - 285 + 50)) $((Y + 15)) click 1
    sleep 1
    chooser=$(xdotool search --onlyvisible --name '^登录其他账号$' | tail -1)
    eval "$(xdotool getwindowgeometry --shell "$chooser")"
    xdotool mousemove --sync $((X + WIDTH / 2 - 40)) $((Y + HEIGHT - 23)) click 1
    sleep 3
  fi
  control --data-urlencode action=login --data-urlencode "text=电信1区-玩家$i"
  for _ in $(seq 150); do [ "$(tabs "$main")" -ge "$i" ] && break; sleep 0.2; done
done
echo "tabs: $(tabs "$main")"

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
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "presses: $(tr '\n' ' ' < "$work/boss.ms")ms"
echo "median: $(median < "$work/boss.ms") ms (target under 50 ms)"
