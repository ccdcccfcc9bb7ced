#!/usr/bin/env bash
# Times the update download and the version key against the usual tools, each as
# a whole process, on a 200 MB file over loopback:
#   download: bench-update (the progress dialog's download) vs curl -o, from the local portal
#   key:      bench-update vs md5sum (the file in the page cache)
#   /update:  the installed launcher started with "/update" (configuration, progress
#             dialog, key, swap) until it exits, vs curl -o of the file then md5sum,
#             under Xvfb; the step times come from the launcher's log
# The commands take turns, round after round, and the median of each counts, so
# that other load on the machine hits both alike. Ratios above 1: faster than the tool.
#   bench/update.sh [SIZE_MB] [ROUNDS]
# It builds into build-bench/ (optimised), apart from the build/ that tests use.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-200}
rounds=${2:-9}
command -v curl >/dev/null || { echo "curl is needed (apt-get install curl)"; exit 1; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench -j2 --target bench-update orvane-portal quillet3 >/dev/null

work=$(mktemp -d /tmp/orvane-bench-XXXXXX)
portal_pid=
xvfb_pid=
cleanup() {
  [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

head -c "${size_mb}M" /dev/urandom > "$work/quillet3"
build-bench/orvane-portal --port-file "$work/port" --log /dev/null --publish "$work/quillet3" >/dev/null 2>&1 &
portal_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
url="http://download.localhost:$port/download/quillet3"

# The launcher's own home, installed copy and display for "/update".
source bench/common.sh
bench_home "$work"
portal_ini "$work/Portal.ini" "$port"
install=$work/data/6182/GameLogin
mkdir -p "$install"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
# One "/update" run from a fresh installed copy; its log goes to $work/update.log.
# The program stripped of its debugging information, as the package installs it:
# the check reads the whole program file for its own key.
strip -o "$work/quillet3.stripped" build-bench/quillet3
update_run() {
  cp "$work/quillet3.stripped" "$install/quillet3"
  rm -f "$install/OldOrvn.exe" "$work/config/6182/GameLogin/Orvn.key"
  env HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" DISPLAY=":$(cat "$work/display")" \
    QUILLET3_CONFIG="$work/Portal.ini" QT_LOGGING_RULES="orvane.*.debug=true" \
    QT_MESSAGE_PATTERN="%{time boot} %{category}: %{message}" \
    "$install/quillet3" /update >"$work/update.log" 2>&1 || true
}
curl_md5() { curl -s -o "$work/by-curl" "$url" && md5sum "$work/by-curl"; }

names=(curl download md5sum key curl+md5sum update)
commands=(
  "curl -s -o $work/by-curl $url"
  "build-bench/bench-update download $url $work/by-launcher"
  "md5sum $work/quillet3"
  "build-bench/bench-update key $work/quillet3"
  "curl_md5"
  "update_run"
)
declare -A times best
curl -s -o "$work/by-curl" "$url" # fills the page cache
for _ in $(seq "$rounds"); do
  for i in "${!names[@]}"; do
    t0=$EPOCHREALTIME
    ${commands[$i]} >/dev/null
    t1=$EPOCHREALTIME
    times[${names[$i]}]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }') "
  done
done
# The median of each command's runs.
for n in "${names[@]}"; do
  best[$n]=$(tr ' ' '\n' <<<"${times[$n]}" | grep . | median)
done
cmp -s "$work/quillet3" "$work/by-launcher" || { echo "the download differs from the file"; exit 1; }
[ "$(build-bench/bench-update key "$work/quillet3" | cut -c1-28)" = "$(md5sum "$work/quillet3" | cut -c1-28)" ] ||
  { echo "the key does not start with the file's MD5"; exit 1; }

report() { # label, tool time, our time
  awk -v l="$1" -v s="$size_mb" -v a="$2" -v b="$3" -v tool="$4" 'BEGIN {
    printf "%s of %d MB: %s %.3f s (%.0f MB/s), launcher %.3f s (%.0f MB/s); ratio %.3f\n",
           l, s, tool, a, s / a, b, s / b, a / b }'
}
report "download" "${best[curl]}" "${best[download]}" "curl -o"
report "version key" "${best[md5sum]}" "${best[key]}" "md5sum"
cmp -s "$work/quillet3" "$install/quillet3" || { echo "/update did not swap the published file in"; exit 1; }
awk -v s="$size_mb" -v a="${best[curl+md5sum]}" -v b="${best[update]}" 'BEGIN {
  printf "/update of %d MB, whole process: curl -o then md5sum %.3f s, launcher %.3f s; launcher/tools %.2f (target at most 1.10)\n",
         s, a, b, b / a }'
# Where the last run's time went, from its log (seconds since the process's first line).
echo "steps of the last /update run:"
awk 'NR == 1 { t0 = $1 } { printf "  %6.3f  %s\n", $1 - t0, substr($0, index($0, $2)) }' "$work/update.log" | cut -c1-120
