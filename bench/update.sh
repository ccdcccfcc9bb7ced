#!/usr/bin/env bash
# Times the update download and the version key against the usual tools, each as
# a whole process, on a 200 MB file over loopback:
#   download: bench-update (the progress dialog's download) vs curl -o, from the local portal
#   key:      bench-update vs md5sum (the file in the page cache)
# The commands take turns, round after round, and the best time of each counts, so
# that other load on the machine hits both alike. Ratios above 1: faster than the tool.
#   bench/update.sh [SIZE_MB] [ROUNDS]
# It builds into build-bench/ (optimised), apart from the build/ that tests use.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-200}
rounds=${2:-9}
command -v curl >/dev/null || { echo "curl is needed (apt-get install curl)"; exit 1; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-bench -j2 --target bench-update orvane-portal >/dev/null

work=$(mktemp -d /tmp/orvane-bench-XXXXXX)
portal_pid=
cleanup() { [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

head -c "${size_mb}M" /dev/urandom > "$work/quillet3"
build-bench/orvane-portal --port-file "$work/port" --log /dev/null --publish "$work/quillet3" >/dev/null 2>&1 &
portal_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
url="http://download.localhost:$(cat "$work/port")/download/quillet3"

names=(curl download md5sum key)
commands=(
  "curl -s -o $work/by-curl $url"
  "build-bench/bench-update download $url $work/by-launcher"
  "md5sum $work/quillet3"
  "build-bench/bench-update key $work/quillet3"
)
declare -A best
curl -s -o "$work/by-curl" "$url" # fills the page cache
for _ in $(seq "$rounds"); do
  for i in "${!names[@]}"; do
    t0=$EPOCHREALTIME
    ${commands[$i]} >/dev/null
    t1=$EPOCHREALTIME
    best[${names[$i]}]=$(awk -v a="$t0" -v b="$t1" -v m="${best[${names[$i]}]:-}" \
      'BEGIN { t = b - a; if (m != "" && m < t) t = m; printf "%.6f", t }')
  done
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
