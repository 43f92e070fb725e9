#!/usr/bin/env bash
# Whole-run benchmark: times the built tezconv against the floor program (the run's system calls
# and nothing else) on a full-range log, answers piped in and standard output to /dev/null, and
# prints both medians and their ratio, peak resident memory, system call counts, user-space
# instruction counts and heap allocations. Tools that are missing are skipped.
# Usage: bench/run_bench.sh [build directory, default build/bench] [runs, default 40]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
runs=${2:-40}
program=$build/tezconv
floor=$build/tezconv_floor
for binary in "$program" "$floor"; do
  [ -x "$binary" ] || { echo "missing $binary: run cmake --workflow --preset bench" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
log=vemo00_20140302103951.txt
# 60,000 samples of 24 random 12-bit counts.
perl -e 'srand(20140302); print pack("v*", map { int(rand(4096)) } 1 .. 60000 * 24)' >"$log"
printf '%s\n1\n3\n' "$log" >answers
have() { command -v "$1" >/dev/null 2>&1; }

echo "== wall time (hyperfine, $runs runs each)"
if have hyperfine; then
  hyperfine --style basic --warmup 3 --runs "$runs" --export-csv times.csv \
    -n tezconv "'$program' <answers >/dev/null" -n floor "'$floor' <answers >/dev/null" >/dev/null
  # CSV columns: command,mean,stddev,median,user,system,min,max
  awk -F, 'NR > 1 { median[$1] = $4 }
    END {
      printf "median tezconv %.2f ms, floor %.2f ms, ratio %.3f\n",
        median["tezconv"] * 1000, median["floor"] * 1000, median["tezconv"] / median["floor"]
    }' times.csv
else
  echo "hyperfine not found: skipped"
fi

echo "== peak resident memory"
for name in tezconv floor; do
  binary=$program
  [ "$name" = floor ] && binary=$floor
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "$name %M KiB" "$binary" <answers >/dev/null 2>rss.txt || true
    tail -n 1 rss.txt
  fi
done

echo "== system calls (strace -c -f)"
if have strace; then
  for name in tezconv floor; do
    binary=$program
    [ "$name" = floor ] && binary=$floor
    strace -f -qq -o calls.txt "$binary" <answers >/dev/null
    total=$(grep -c -v -e '^[0-9]* *+++' -e '^[0-9]* *---' calls.txt)
    stdout_writes=$(grep -c -E '^([0-9]+ +)?write\(1,' calls.txt)
    strace -c -f -o summary.txt "$binary" <answers >/dev/null
    echo "$name: $total calls, $stdout_writes writes to standard output; by kind:"
    awk '$NF != "total" && $4 ~ /^[0-9]+$/ { printf "  %s %s", $NF, $4 } END { print "" }' \
      summary.txt
  done
else
  echo "strace not found: skipped"
fi

echo "== user-space instructions (callgrind)"
if have valgrind; then
  declare -A instructions
  for name in tezconv floor; do
    binary=$program
    [ "$name" = floor ] && binary=$floor
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" <answers >/dev/null \
      2>callgrind.txt
    instructions[$name]=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' callgrind.txt)
  done
  awk -v p="${instructions[tezconv]}" -v f="${instructions[floor]}" \
    'BEGIN { printf "tezconv %d, floor %d, ratio %.3f\n", p, f, p / f }'
  valgrind "$program" <answers >/dev/null 2>heap.txt
  echo "tezconv heap: $(sed -n 's/.*total heap usage: \(.*\)/\1/p' heap.txt)"
else
  echo "valgrind not found: skipped"
fi
