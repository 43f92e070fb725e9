#!/usr/bin/env bash
# Index page benchmark: `tezconv plot --index` over a folder of many logs (20 devices, each a log
# an hour over as many days as it takes; 1 in 100 with a channel gone dead, 1 in 200 short), then
# the page's size and the time headless Chromium takes to load it and to take its first screen,
# each less the same for an empty page (the browser's own start), median of the runs; then the
# same for the worst page, every log flagged (all of them short). The logs are hard links to five
# files made by make_sample_log, so that 10,000 of them cost the disk 15 MB. Reports and never
# fails on a time; fails when plot fails or a page misses a log.
#
# Usage: bench/run_index_bench.sh [--small] [--logs N] [--runs N] [--build DIR]
#   --logs N    logs in the folder (default 10,000)
#   --runs N    Chromium loads of each page (default 5)
#   --small     1,000 logs, 1 run: for CI, so that the benchmark cannot rot
#   --build DIR a build that has tezconv and make_sample_log (default build/default)
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
logs=10000
runs=5
build=$root/build/default
while [ $# -gt 0 ]; do
  case $1 in
    --small) logs=1000 runs=1 ;;
    --logs) logs=$2; shift ;;
    --runs) runs=$2; shift ;;
    --build) build=$2; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
build=$(cd "$build" && pwd)
for binary in tezconv make_sample_log; do
  [ -x "$build/$binary" ] || { echo "missing $build/$binary" >&2; exit 1; }
done
chromium=$(command -v chromium || command -v chromium-browser || true)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir made logs
make() { "$build/make_sample_log" --name "made/$1.txt" "${@:2}" >/dev/null; }
make plain1 --seed 1
make plain2 --seed 2
make plain3 --seed 3
make dead --seed 4 --dead 0:3
make short --short

mkdir worst
for ((i = 0; i < logs; i++)); do
  device=$((i % 20))
  hours=$((i / 20))
  day=$((hours / 24))
  # Days from 2014-03-01 on, 28 to a month, so that every date is real.
  name=$(printf 'vemo%02d_%04d%02d%02d%02d0000.txt' "$device" $((2014 + day / 336)) \
    $((day / 28 % 12 + 1)) $((day % 28 + 1)) $((hours % 24)))
  if ((i % 100 == 37)); then
    source=dead
  elif ((i % 200 == 101)); then
    source=short
  else
    source=plain$((i % 3 + 1))
  fi
  ln "made/$source.txt" "logs/$name"
  ln made/short.txt "worst/$name"
done

# Plots the folder $1 into $2 and tells the page's size and heading.
plot() {
  local start end bytes listed
  start=$(date +%s.%N)
  "$build/tezconv" plot -q --index -m 0 -c 0-7 -o "$2" "$1"
  end=$(date +%s.%N)
  bytes=$(stat -c %s "$2/index.html")
  listed=$(grep -c '<li><a href=' "$2/index.html" || true)
  awk -v s="$start" -v e="$end" -v b="$bytes" -v n="$logs" 'BEGIN {
    printf "plot --index: %.2f s; page %.2f MB (%.0f bytes a log)\n", e - s, b / 1e6, b / n }'
  echo "heading: $(grep -o '<h1>[^<]*</h1>' "$2/index.html")"
  # Each log is listed once under every log, and once more under the flagged ones when flagged.
  [ "$listed" -ge "$logs" ] || { echo "the page lists $listed logs, not $logs" >&2; exit 1; }
}
echo "== $logs logs, 1 in 67 flagged"
plot logs out
echo "== $logs logs, every one flagged"
plot worst out-worst

if [ -z "$chromium" ]; then
  echo "chromium not found: load time skipped"
  exit 0
fi
printf '<!DOCTYPE html><title>empty</title>\n' >empty.html
# Headless Chromium's wall time for one page: --dump-dom once it is loaded, or a first screen.
load() {
  local what=$1 file=$2 t0 t1
  rm -rf profile
  t0=$(date +%s.%N)
  if [ "$what" = dom ]; then
    "$chromium" --headless --no-sandbox --user-data-dir="$work/profile" --dump-dom \
      "file://$work/$file" >/dev/null 2>&1
  else
    "$chromium" --headless --no-sandbox --user-data-dir="$work/profile" --hide-scrollbars \
      --window-size=1280,800 --screenshot="$work/shot.png" "file://$work/$file" >/dev/null 2>&1
  fi
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for page in out/index.html out-worst/index.html; do
  echo "== chromium, $page"
  for what in dom screenshot; do
    page_times=$(for ((r = 0; r < runs; r++)); do load "$what" "$page"; done | median)
    empty_times=$(for ((r = 0; r < runs; r++)); do load "$what" empty.html; done | median)
    awk -v p="$page_times" -v e="$empty_times" -v w="$what" 'BEGIN {
      printf "%s: page %.2f s, empty page %.2f s, the page itself %.2f s\n", w, p, e, p - e }'
  done
done
