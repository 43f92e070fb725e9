#!/usr/bin/env bash
# Batch benchmark: converts a set of generated logs with `tezconv convert` and, side by side in
# the same rounds, with the numpy script a careful user writes (bench/batch/numpy_convert.py) and
# with a floor program that only reads the logs and writes the same bytes, prepared beforehand
# (bench/batch/batch_floor.cpp), once as simply as it can and once through temporaries as tezconv
# does. Beside the CSV, the CSV through --compress gzip and zstd (their files read back against
# the plain ones), the same logs as Parquet files with each codec (sizes and times), the sample
# log's Parquet file, and DuckDB summing every column over the folder of Parquet files and over
# the folder of CSVs; and the same logs with -f netcdf where the build has it, with the NetCDF
# writer's own figures (each deflate level's size and time, many threads against one) from
# tezconv_netcdf_bench. Reports the medians of the rounds, their ratios against the targets, peak
# resident memory of each call and the CSV row writer's time per value. Installs its packages
# and builds the bench preset first. It reports and never fails on a time; it fails when a
# conversion fails, a compressed CSV is not the CSV or the numpy script's files differ from
# tezconv's.
#
# Usage: bench/run_batch_bench.sh [--small] [--logs N] [--slots-logs N] [--repetitions N]
#                                 [--dir DIR] [--build DIR]
#   --logs N         logs in the set (default 64, 184 MB); CSV of all 24 channels
#   --slots-logs N   of those, the first N are also converted to slots of all channels (default
#                    16): 48 files, 415 MB a log, nearly all of it the slots' zero tails
#   --repetitions N  rounds of every measure (default 5)
#   --small          8 logs, 1 for slots, 1 round: for CI, so that the benchmark cannot rot
#   --dir DIR        where logs and outputs go (default a new directory in $TMPDIR or /tmp);
#                    the outputs land on its file system
#   --build DIR      a build that has tezconv, make_sample_log, tezconv_batch_floor and
#                    bench/csv_rows_bench (default build/bench, configured and built here)
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
logs=64
slots_logs=16
repetitions=5
dir=
build=

while [ $# -gt 0 ]; do
  case $1 in
    --small) logs=8 slots_logs=1 repetitions=1 ;;
    --logs) logs=$2 && shift ;;
    --slots-logs) slots_logs=$2 && shift ;;
    --repetitions) repetitions=$2 && shift ;;
    --dir) dir=$2 && shift ;;
    --build) build=$2 && shift ;;
    -h | --help) sed -n '/^# Usage/,/^set /p' "$0" | sed '$d' && exit 0 ;;
    *) sed -n '/^# Usage/,/^set /p' "$0" | sed '$d' >&2 && exit 2 ;;
  esac
  shift
done
[ "$slots_logs" -le "$logs" ] || slots_logs=$logs

bash "$root/bench/install_batch_bench_packages.sh"
if [ -z "$build" ]; then
  (cd "$root" && cmake --workflow --preset bench >/dev/null)
  build=$root/build/bench
fi
build=$(cd "$build" && pwd)
tezconv=$build/tezconv
sample_log_maker=$build/make_sample_log
floor=$build/tezconv_batch_floor
rows_bench=$build/bench/csv_rows_bench
# Debian's python, which has Debian's numpy.
python=/usr/bin/python3
for binary in "$tezconv" "$sample_log_maker" "$floor" "$rows_bench"; do
  [ -x "$binary" ] || { echo "missing $binary: run cmake --workflow --preset bench" >&2; exit 1; }
done
"$tezconv" convert --help >/dev/null 2>&1 ||
  { echo "$tezconv has no convert command" >&2; exit 1; }

if [ -n "$dir" ]; then
  mkdir -p "$dir"
  work=$(mktemp -d "$(cd "$dir" && pwd)/tezconv-batch.XXXXXX")
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/tezconv-batch.XXXXXX")
fi
trap 'rm -rf "$work"' EXIT

threads=$(nproc)
# Other work on the machine shows in every figure: the load at the start goes into the report.
load=$(cut -d ' ' -f 1 /proc/loadavg)
echo "== making $logs logs in $work"
"$python" "$root/bench/batch/make_batch_logs.py" "$work/logs" "$logs"
mapfile -t log_files < <(find "$work/logs" -type f -name 'vemo*' | sort)
slot_files=("${log_files[@]:0:$slots_logs}")

# The reference conversions: the floor writes their bytes, and they warm the page cache.
echo "== reference conversions"
"$tezconv" convert -q -j "$threads" -o "$work/ref-csv" "${log_files[@]}"
"$tezconv" convert -q -f slots -j "$threads" -o "$work/ref-slots" "${slot_files[@]}"
# -f netcdf exists where the build found libnetcdf; elsewhere it is a usage error.
netcdf=0
if "$tezconv" convert -q -f netcdf -j "$threads" -o "$work/ref-netcdf" "${log_files[@]}" 2>/dev/null; then
  netcdf=1
fi
bytes_of() { du -sb --apparent-size "$1" | cut -f1; }
log_bytes=$(bytes_of "$work/logs")
csv_bytes=$(bytes_of "$work/ref-csv")
slots_bytes=$(bytes_of "$work/ref-slots")
slots_disk=$(du -s --block-size=1 "$work/ref-slots" | cut -f1)
# The compressed CSV files, read back by the codecs' own programs: the same bytes as the plain ones.
"$tezconv" convert -q --compress gzip -j "$threads" -o "$work/ref-gzip" "${log_files[@]}"
"$tezconv" convert -q --compress zstd -j "$threads" -o "$work/ref-zstd" "${log_files[@]}"
for file in "$work/ref-csv"/*.csv; do
  stem=${file##*/}
  gzip -dc "$work/ref-gzip/$stem.gz" | cmp -s - "$file" ||
    { echo "--compress gzip's $stem.gz is not the CSV" >&2; exit 1; }
  zstd -qdc "$work/ref-zstd/$stem.zst" | cmp -s - "$file" ||
    { echo "--compress zstd's $stem.zst is not the CSV" >&2; exit 1; }
done
gzip_bytes=$(bytes_of "$work/ref-gzip")
zstd_bytes=$(bytes_of "$work/ref-zstd")
codecs=(zstd snappy gzip none)
declare -A parquet_bytes
for codec in "${codecs[@]}"; do
  "$tezconv" convert -q -f parquet --compression "$codec" -j "$threads" \
    -o "$work/ref-parquet-$codec" "${log_files[@]}"
  parquet_bytes[$codec]=$(bytes_of "$work/ref-parquet-$codec")
done
# The sample log as make_sample_log writes it, whose Parquet file is the issue's size target.
mkdir -p "$work/sample"
(cd "$work/sample" && "$sample_log_maker" >/dev/null)
declare -A sample_bytes
for codec in "${codecs[@]}"; do
  "$tezconv" convert -q -f parquet --compression "$codec" -o "$work/sample/$codec" \
    "$work/sample/vemo00_20140302103951.txt"
  sample_bytes[$codec]=$(bytes_of "$work/sample/$codec/vemo00_20140302103951.parquet")
done
netcdf_bytes=0
[ $netcdf -eq 0 ] || netcdf_bytes=$(bytes_of "$work/ref-netcdf")

# The measures of a round, each "name:label".
measures=("csv_j$threads" "gzip_j$threads" "zstd_j$threads" "csv_j1")
[ "$threads" -gt 8 ] && measures+=("csv_j8")
measures+=("floor_j$threads" "tmpfloor_j$threads" "floor_j1")
[ "$threads" -gt 8 ] && measures+=("floor_j8")
for codec in "${codecs[@]}"; do
  measures+=("pq${codec}_j$threads")
done
measures+=("numpy_j$threads")
measures+=("slots_j$threads" "slotsfloor_j$threads" "slotstmpfloor_j$threads")
[ $netcdf -eq 0 ] || measures+=("netcdf_j$threads" "netcdf_j1")

label() {
  local jobs=${1##*_j} threads=threads
  [ "$jobs" -eq 1 ] && threads=thread
  case $1 in
    csv_*) echo "tezconv convert, CSV, -j $jobs" ;;
    gzip_*) echo "tezconv convert --compress gzip, -j $jobs" ;;
    zstd_*) echo "tezconv convert --compress zstd, -j $jobs" ;;
    pq*) local codec=${1%%_*} && echo "tezconv convert -f parquet, ${codec#pq}, -j $jobs" ;;
    floor_*) echo "floor, CSV bytes, $jobs $threads" ;;
    numpy_*) echo "numpy script, CSV, $jobs processes" ;;
    slots_*) echo "tezconv convert -f slots, -j $jobs" ;;
    netcdf_*) echo "tezconv convert -f netcdf, -j $jobs" ;;
    slotsfloor_*) echo "floor, slot bytes, $jobs $threads" ;;
    tmpfloor_*) echo "floor, CSV bytes, through temporaries, $jobs $threads" ;;
    slotstmpfloor_*) echo "floor, slot bytes, through temporaries, $jobs $threads" ;;
  esac
}

# Runs measure $1 once into an empty output directory, with no writeback of an earlier run
# pending, and appends "name wall_s cpu_s peak_kib" to the results. The floor's wall time is its
# own clock's, which leaves out the loading of the prepared bytes.
run_measure() {
  local name=$1 jobs=${1##*_j} out=$work/out command
  case $name in
    csv_*) command=("$tezconv" convert -q -j "$jobs" -o "$out" "${log_files[@]}") ;;
    gzip_* | zstd_*)
      command=("$tezconv" convert -q --compress "${name%%_*}" -j "$jobs" -o "$out" "${log_files[@]}")
      ;;
    slots_*) command=("$tezconv" convert -q -f slots -j "$jobs" -o "$out" "${slot_files[@]}") ;;
    pq*)
      local codec=${name%%_*}
      command=("$tezconv" convert -q -f parquet --compression "${codec#pq}" -j "$jobs" -o "$out"
        "${log_files[@]}")
      ;;
    netcdf_*) command=("$tezconv" convert -q -f netcdf -j "$jobs" -o "$out" "${log_files[@]}") ;;
    numpy_*) command=("$python" "$root/bench/batch/numpy_convert.py" "$jobs" "$out" "${log_files[@]}") ;;
    floor_*) command=("$floor" "$jobs" "$work/ref-csv" "$out" "${log_files[@]}") ;;
    slotsfloor_*) command=("$floor" "$jobs" "$work/ref-slots" "$out" "${slot_files[@]}") ;;
    tmpfloor_*) command=("$floor" --temporaries "$jobs" "$work/ref-csv" "$out" "${log_files[@]}") ;;
    slotstmpfloor_*)
      command=("$floor" --temporaries "$jobs" "$work/ref-slots" "$out" "${slot_files[@]}")
      ;;
  esac
  rm -rf "$out" && mkdir -p "$out" && sync -f "$work"
  local start=$EPOCHREALTIME
  if ! /usr/bin/time -f '%U %S %M' -o "$work/usage" "${command[@]}" >"$work/stdout" 2>"$work/stderr"; then
    echo "$(label "$name") failed:" >&2
    cat "$work/stderr" "$work/usage" >&2
    exit 1
  fi
  local end=$EPOCHREALTIME wall
  case $name in
    *floor_*) wall=$(cat "$work/stdout") ;;
    *) wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }') ;;
  esac
  read -r user system peak <"$work/usage"
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$system" -v p="$peak" \
    'BEGIN { printf "%s %s %.2f %d\n", n, w, u + s, p }' >>"$work/results"
}

echo "== $repetitions round(s) of: ${measures[*]}"
: >"$work/results"
numpy_checked=0
for ((round = 1; round <= repetitions; ++round)); do
  # Each round starts one measure later, so that none always follows the same other.
  for ((k = 0; k < ${#measures[@]}; ++k)); do
    name=${measures[(k + round - 1) % ${#measures[@]}]}
    run_measure "$name"
    # The numpy script is a fair rival only if it writes the same files.
    if [ "${name%%_*}" = numpy ] && [ $numpy_checked -eq 0 ]; then
      for file in "$work/ref-csv"/*; do
        cmp -s "$file" "$work/out/${file##*/}" ||
          { echo "the numpy script's ${file##*/} differs from tezconv's" >&2; exit 1; }
      done
      numpy_checked=1
    fi
  done
  echo "round $round done"
done
rm -rf "$work/out"

echo "== CSV row writer (Google Benchmark)"
if [ "$repetitions" -gt 1 ]; then
  rows_options=(--benchmark_repetitions=10)
else
  rows_options=(--benchmark_min_time=0.05)
fi
"$rows_bench" --benchmark_filter='^BM_WriteCsvRows$' "${rows_options[@]}" \
  --benchmark_out="$work/rows.json" --benchmark_out_format=json >/dev/null 2>"$work/rows.err"
ns_per_value=$("$python" -c '
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
medians = [r for r in runs if r.get("aggregate_name") == "median"] or runs
print("%.2f" % (medians[0]["per_value"] * 1e9))' "$work/rows.json")

# The median of field $2 (2: wall, 3: CPU, 4: peak) over the runs of measure $1.
median() {
  awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$work/results" | sort -g |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
smallest() {
  awk -v n="$1" -v f="$2" '$1 == n && (m == "" || $f < m) { m = $f } END { print m + 0 }' "$work/results"
}
largest() {
  awk -v n="$1" -v f="$2" '$1 == n && $f > m { m = $f } END { print m + 0 }' "$work/results"
}
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
filesystem=$(df --output=fstype "$work" | tail -n 1)
echo
echo "== batch benchmark"
echo "Machine: $cpu, $threads hardware threads, $memory memory, Linux $(uname -r), outputs on"
echo "$filesystem (page cache, no sync inside a call). Set: $logs logs ($(mb "$log_bytes") MB), CSV of all"
echo "24 channels $(mb "$csv_bytes") MB; slots of all channels of $slots_logs log(s), $(mb "$slots_bytes") MB"
echo "($(mb "$slots_disk") MB of them on disk, the rest zero tails left as holes). The CSV compressed:"
echo "gzip $(mb "$gzip_bytes") MB, zstd $(mb "$zstd_bytes") MB; their rows' MB/s count the plain CSV's bytes."
[ $netcdf -eq 0 ] || echo "NetCDF of all 24 channels, zlib: $(mb "$netcdf_bytes") MB."
echo "Medians of $repetitions round(s); each round runs every measure once. Load average at the"
echo "start $load, at the end $(cut -d ' ' -f 1 /proc/loadavg). The numpy script's files are byte for byte"
echo "tezconv's."
echo
echo "| measure | wall s | fastest-slowest s | output MB/s | CPU s | peak RSS MiB |"
echo "|---|---|---|---|---|---|"
for name in "${measures[@]}"; do
  wall=$(median "$name" 2)
  bytes=$csv_bytes
  case $name in
    slots*) bytes=$slots_bytes ;;
    pq*) codec=${name%%_*} && bytes=${parquet_bytes[${codec#pq}]} ;;
    netcdf*) bytes=$netcdf_bytes ;;
  esac
  # The floor's CPU time and memory are mostly its loading of the prepared bytes.
  case $name in
    *floor_*) cpu="-" peak="-" ;;
    *)
      cpu=$(median "$name" 3)
      peak=$(awk -v k="$(largest "$name" 4)" 'BEGIN { printf "%.1f", k / 1024 }')
      ;;
  esac
  awk -v l="$(label "$name")" -v w="$wall" -v b="$bytes" -v c="$cpu" -v p="$peak" \
    -v lo="$(smallest "$name" 2)" -v hi="$(largest "$name" 2)" \
    'BEGIN { printf "| %s | %.3f | %.3f-%.3f | %.0f | %s | %s |\n", l, w, lo, hi, b / 1e6 / w, c, p }'
done

# A row of the targets table: label, target, measured value, and whether it is met (1/0).
verdict() {
  awk -v l="$1" -v t="$2" -v m="$3" -v ok="$4" \
    'BEGIN { printf "| %s | %s | %s | %s |\n", l, t, m, ok ? "met" : "MISSED" }'
}
ratio() { awk -v a="$(median "$1" 2)" -v b="$(median "$2" 2)" 'BEGIN { printf "%.2f", a / b }'; }
at_least() { awk -v v="$1" -v t="$2" 'BEGIN { print (v >= t) ? 1 : 0 }'; }
at_most() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? 1 : 0 }'; }

echo
echo "| ratio or figure | target | measured | |"
echo "|---|---|---|---|"
value=$(ratio "numpy_j$threads" "csv_j$threads")
verdict "numpy script / tezconv, CSV, $threads jobs" ">= 50" "$value" "$(at_least "$value" 50)"
# What no converter could beat here: the floor formats nothing.
echo "| numpy script / floor, CSV, $threads jobs | | $(ratio "numpy_j$threads" "floor_j$threads") | |"
value=$(ratio "csv_j$threads" "floor_j$threads")
verdict "tezconv / floor, CSV, $threads jobs" "<= 1.5" "$value" "$(at_most "$value" 1.5)"
value=$(ratio "zstd_j$threads" "csv_j$threads")
verdict "tezconv --compress zstd / plain CSV, $threads jobs" "<= 1.5" "$value" "$(at_most "$value" 1.5)"
echo "| tezconv --compress gzip / plain CSV, $threads jobs | | $(ratio "gzip_j$threads" "csv_j$threads") | |"
awk -v c="$csv_bytes" -v g="$gzip_bytes" -v z="$zstd_bytes" \
  'BEGIN { printf "| CSV / gzip, CSV / zstd (sizes) | | %.2f, %.2f | |\n", c / g, c / z }'
value=$(ratio "slots_j$threads" "slotsfloor_j$threads")
verdict "tezconv / floor, slots, $threads jobs" "<= 1.5" "$value" "$(at_most "$value" 1.5)"
echo "| tezconv / floor through temporaries, CSV, $threads jobs | | $(ratio "csv_j$threads" "tmpfloor_j$threads") | |"
echo "| tezconv / floor through temporaries, slots, $threads jobs | | $(ratio "slots_j$threads" "slotstmpfloor_j$threads") | |"
if [ "$threads" -ge 8 ]; then
  eight=csv_j8
  [ "$threads" -eq 8 ] && eight=csv_j$threads
  value=$(ratio csv_j1 "$eight")
  verdict "tezconv -j 1 / -j 8, CSV" ">= 5" "$value" "$(at_least "$value" 5)"
  echo "| floor 1 thread / 8 threads, CSV | | $(ratio floor_j1 "floor_j${eight#csv_j}") | |"
fi
value=$(ratio "pqzstd_j$threads" "csv_j$threads")
verdict "tezconv -f parquet (zstd) / CSV, $threads jobs" "<= 1" "$value" "$(at_most "$value" 1)"
value=${sample_bytes[zstd]}
verdict "the sample log's Parquet file (zstd), bytes" "<= 2880000" "$value" \
  "$(at_most "$value" 2880000)"
echo "| tezconv -j 1 / -j $threads, CSV | | $(ratio csv_j1 "csv_j$threads") | |"
echo "| floor 1 thread / $threads threads, CSV | | $(ratio floor_j1 "floor_j$threads") | |"
if [ $netcdf -eq 1 ]; then
  value=$(ratio "netcdf_j$threads" "csv_j$threads")
  verdict "tezconv -f netcdf / -f csv, $threads jobs" "<= 2" "$value" "$(at_most "$value" 2)"
  echo "| tezconv -f netcdf -j 1 / -j $threads | | $(ratio netcdf_j1 "netcdf_j$threads") | |"
fi
verdict "CSV row writer, ns per value (24 channels)" "<= 2" "$ns_per_value" \
  "$(at_most "$ns_per_value" 2)"
for name in "${measures[@]}"; do
  case $name in
    csv_* | gzip_* | zstd_* | slots_* | pqzstd_* | netcdf_*)
      # A call runs no more jobs than it has logs.
      jobs=${name##*_j}
      count=$logs
      case $name in slots_*) count=$slots_logs ;; esac
      [ "$jobs" -le "$count" ] || jobs=$count
      limit=$((16 + 20 * jobs))
      value=$(awk -v k="$(largest "$name" 4)" 'BEGIN { printf "%.1f", k / 1024 }')
      verdict "peak RSS MiB, $(label "$name")" "<= $limit" "$value" "$(at_most "$value" "$limit")"
      ;;
  esac
done
echo
echo "| Parquet codec | the set, MB | / the logs | / the CSVs | the sample log's file, bytes |"
echo "|---|---|---|---|---|"
for codec in "${codecs[@]}"; do
  awk -v c="$codec" -v p="${parquet_bytes[$codec]}" -v l="$log_bytes" -v v="$csv_bytes" \
    -v s="${sample_bytes[$codec]}" \
    'BEGIN { printf "| %s | %.1f | %.3f | %.3f | %d |\n", c, p / 1e6, p / l, p / v, s }'
done

# DuckDB over the folders: every column summed, Parquet files against the same logs' CSVs. The
# set's logs run through 100 first modules, each naming its channels after itself; linked under
# one module's names, as one device's logs are, the folder is one table of 25 columns.
mkdir -p "$work/duck-logs"
for file in "${log_files[@]}"; do
  name=${file##*/}
  ln "$file" "$work/duck-logs/vemo00_${name#*_}"
done
"$tezconv" convert -q -f parquet -j "$threads" -o "$work/duck-parquet" "$work/duck-logs"
"$tezconv" convert -q -j "$threads" -o "$work/duck-csv" "$work/duck-logs"
rounds=$((repetitions < 3 ? 3 : repetitions))
read -r duck_parquet duck_csv < <(node "$root/bench/batch/duckdb_sums.mjs" \
  "$work/duck-parquet" "$work/duck-csv" "$rounds")
echo
echo "| DuckDB, sum of every column over the folder | s (median of $rounds) |"
echo "|---|---|"
echo "| Parquet files (zstd) | $duck_parquet |"
echo "| CSVs | $duck_csv |"
value=$(awk -v a="$duck_csv" -v b="$duck_parquet" 'BEGIN { printf "%.1f", a / b }')
echo
echo "| ratio | target | measured | |"
echo "|---|---|---|---|"
verdict "DuckDB over the CSVs / over the Parquet files" ">= 10" "$value" "$(at_least "$value" 10)"

awk -v c="$(median "numpy_j$threads" 3)" -v n="$logs" \
  'BEGIN { printf "\nnumpy script: %.2f s of CPU per log\n", c / n }'

if [ $netcdf -eq 1 ] && [ -x "$build/tezconv_netcdf_bench" ]; then
  echo
  echo "== NetCDF writer (tezconv_netcdf_bench): medians of 5 writes; then $logs logs through the lock"
  "$build/tezconv_netcdf_bench" "$logs" "$work"
fi
