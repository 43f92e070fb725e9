#!/usr/bin/env bash
# Sync benchmark: `tezconv sync` against its targets. (1) A first sync of a folder of whole logs
# against `convert -f parquet` of the same folder, in alternating rounds (target: within 1.2x).
# (2) A second run with nothing to do over a dataset of many logs (target: under 0.5 s for
# 10,000), after a first that made it. (3) Peak resident memory of a run with nothing to do over a
# tenth of the logs and over all, and of a first sync of a tenth of the whole logs and of all:
# it must not grow with the number of logs beyond the catalog's own. The logs are hard links to
# a few files made by make_sample_log (the many logs of (2) one sample each, with --partial), so
# that the folders cost the disk little. Reports and never fails on a time; fails when a run
# fails.
#
# Usage: bench/run_sync_bench.sh [--small] [--whole N] [--many N] [--rounds N] [--build DIR]
#   --whole N   whole logs for (1) (default 300)
#   --many N    logs for (2) (default 10,000)
#   --rounds N  rounds of (1) and (2) (default 5)
#   --small     30 whole logs, 1,000 many, 1 round: for CI, so that the benchmark cannot rot
#   --build DIR a build that has tezconv and make_sample_log (default build/default)
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
whole=300
many=10000
rounds=5
build=$root/build/default
while [ $# -gt 0 ]; do
  case $1 in
    --small) whole=30 many=1000 rounds=1 ;;
    --whole) whole=$2; shift ;;
    --many) many=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --build) build=$2; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
build=$(cd "$build" && pwd)
tezconv=$build/tezconv
for binary in tezconv make_sample_log; do
  [ -x "$build/$binary" ] || { echo "missing $build/$binary" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir made
for seed in 1 2 3 4 5; do
  "$build/make_sample_log" --seed "$seed" --name "made/$seed.txt" >/dev/null
done
head -c 48 made/1.txt >made/tiny.txt
touch -d '1 hour ago' made/*.txt

# Logs of 20 devices, a log an hour; $1 the folder, $2 how many, $3 the source or "" for the five.
folder() {
  mkdir -p "$1"
  for ((i = 0; i < $2; i++)); do
    local hours=$((i / 20)) day=$((i / 480))
    local name
    name=$(printf 'vemo%02d_%04d%02d%02d%02d0000.txt' $((i % 20)) $((2014 + day / 336)) \
      $((day / 28 % 12 + 1)) $((day % 28 + 1)) $((hours % 24)))
    ln "made/${3:-$((i % 5 + 1))}.txt" "$1/$name"
  done
}
# Prints the wall seconds of a command, which must succeed.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Prints the peak resident memory of a command in MB.
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }

folder whole "$whole"
folder tenth $((whole / 10))
folder many "$many" tiny
folder few $((many / 10)) tiny

echo "(1) first sync of $whole whole logs against convert -f parquet, $rounds rounds"
: >convert.times
: >sync.times
for ((r = 0; r < rounds; r++)); do
  rm -rf pq ds
  seconds "$tezconv" convert -q -f parquet -o pq whole >>convert.times
  seconds "$tezconv" sync -q -o ds whole >>sync.times
done
convert=$(median <convert.times)
sync=$(median <sync.times)
printf '  convert -f parquet %s s, sync %s s: %.2fx (target 1.2x)\n' "$convert" "$sync" \
  "$(awk -v s="$sync" -v c="$convert" 'BEGIN { print s / c }')"

echo "(2) a run with nothing to do over $many logs"
"$tezconv" sync -q --partial -o manyset many
: >again.times
for ((r = 0; r < rounds; r++)); do
  seconds "$tezconv" sync -q --partial -o manyset many >>again.times
done
printf '  %s s (target under 0.5 s); catalog %s KB\n' "$(median <again.times)" \
  "$(du -k manyset/logs.parquet manyset/channels.parquet manyset/.tezconv-sync-catalog | awk '{ s += $1 } END { print s }')"

echo "(3) peak resident memory"
"$tezconv" sync -q --partial -o fewset few
printf '  nothing to do: %s logs %s MB, %s logs %s MB\n' $((many / 10)) \
  "$(peak "$tezconv" sync -q --partial -o fewset few)" "$many" \
  "$(peak "$tezconv" sync -q --partial -o manyset many)"
rm -rf ds tenthset
# At -j 4 for both, so that the workers are as many.
printf '  first sync at -j 4: %s whole logs %s MB, %s whole logs %s MB (convert -f parquet: %s MB)\n' \
  $((whole / 10)) "$(peak "$tezconv" sync -q -j 4 -o tenthset tenth)" "$whole" \
  "$(peak "$tezconv" sync -q -j 4 -o ds whole)" \
  "$(peak "$tezconv" convert -q -j 4 -f parquet -o pq2 whole)"
