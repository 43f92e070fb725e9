#!/usr/bin/env bash
# The commands of docs/daily.md, as the page has them, run here on a folder as a device leaves it
# (two logs, an index and an empty log, all named vemo*), with /data standing for a scratch
# directory: the command converts the logs and fails for the empty one alone; the script prints a
# failure the first time only and keeps tezconv's exit status; --update converts again what was
# written again; the cron line runs the same command. And the README's recipe for incomplete
# logs finds the empty one too.
# Usage: daily_docs_test.sh TEZCONV MAKE_SAMPLE_LOG DAILY_PAGE README
set -euo pipefail
tezconv=$1
make_log=$2
document=$3
readme=$4
for tool in zstd jq; do
  if ! command -v "$tool" >/dev/null; then
    [ "${CI:-}" = true ] && { echo "FAILED: $tool is not installed"; exit 1; }
    echo "SKIPPED: $tool is not installed (apt-get install $tool)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin
ln -s "$tezconv" bin/tezconv
export PATH="$work/bin:$PATH" STATE_DIRECTORY="$work/state"

mkdir -p data/logs
(cd data/logs && "$make_log" --module 0 >/dev/null && "$make_log" --module 1 --seed 2 >/dev/null)
printf 'vemo00_20140302103951.txt\nvemo01_20140302103951.txt\n' >data/logs/vemo_index.txt
: >data/logs/vemo02_20140302103951.txt

# Prints the lines between "<!-- begin $1 -->" and "<!-- end $1 -->" of $2, without the fences,
# /data made the scratch directory's.
block() {
  awk -v begin="<!-- begin $1 -->" -v end="<!-- end $1 -->" \
    '$0 == end { on = 0 } on && !/^```/ { print } $0 == begin { on = 1 }' "$2" |
    sed "s|/data/|$work/data/|g"
}
failures=0
fail() { echo "FAILED: $*"; failures=1; }

command=$(block daily-command "$document")
[ -n "$command" ] || { echo "docs/daily.md has no block daily-command"; exit 1; }
status=0
errors=$(bash -c "$command" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the command exited $status, not 1 for the empty log"
[ "$errors" = "tezconv: $work/data/logs/vemo02_20140302103951.txt: its size is 0 bytes, not 2,880,000" ] ||
  fail "the command printed: $errors"
for log in vemo00_20140302103951 vemo01_20140302103951; do
  tezconv convert -q -o plain "data/logs/$log.txt"
  zstd -qdc "data/csv/$log.csv.zst" | cmp -s - "plain/$log.csv" || fail "$log.csv.zst is not its CSV"
done
[ "$(ls data/csv)" = "$(printf 'vemo00_20140302103951.csv.zst\nvemo01_20140302103951.csv.zst')" ] ||
  fail "data/csv holds $(ls data/csv | tr '\n' ' ')"

# The script: a failure printed once; a new one printed; tezconv's status kept.
block daily-script "$document" >bin/tezconv-daily
chmod +x bin/tezconv-daily
run_script() {
  status=0
  errors=$(tezconv-daily 2>&1) || status=$?
}
run_script
[ "$status" -eq 1 ] && [ "${errors#*its size is 0 bytes}" != "$errors" ] ||
  fail "the script's first run: status $status, printed: $errors"
run_script
[ "$status" -eq 1 ] && [ -z "$errors" ] || fail "the script's second run: status $status, printed: $errors"
head -c 100 data/logs/vemo00_20140302103951.txt >data/logs/vemo03_20140302103951.txt
run_script
[ "$status" -eq 1 ] && [ "$errors" = "tezconv: $work/data/logs/vemo03_20140302103951.txt: its size is 100 bytes, not 2,880,000 (--partial converts its whole samples)" ] ||
  fail "the script's run after a new failure: status $status, printed: $errors"

# --update: the empty log and the short one completed, and a log written again.
(cd data/logs && "$make_log" --module 2 --seed 3 >/dev/null && "$make_log" --module 3 --seed 4 --name vemo03_20140302103951.txt >/dev/null)
before=$(zstd -qdc data/csv/vemo01_20140302103951.csv.zst | md5sum)
(cd data/logs && "$make_log" --module 1 --seed 9 >/dev/null)
touch -d '1 minute ago' data/csv/vemo01_20140302103951.csv.zst
run_script
[ "$status" -eq 0 ] && [ -z "$errors" ] || fail "the script once all are logs: status $status, printed: $errors"
[ "$(zstd -qdc data/csv/vemo01_20140302103951.csv.zst | md5sum)" != "$before" ] ||
  fail "--update left the CSV of a log written again"
[ "$(ls data/csv | wc -l)" -eq 4 ] || fail "data/csv holds $(ls data/csv | tr '\n' ' ')"

# The bare cron line runs the page's command.
cron=$(grep -E '^\*/10 \* \* \* \* /usr/local/bin/tezconv convert ' "$document" | sed 's|^\*/10 \* \* \* \* /usr/local/bin/||')
[ "$cron" = "$(block daily-command "$document" | sed "s|$work/data/|/data/|g")" ] ||
  fail "the cron line is not the page's command: $cron"

# The README's recipe: the incomplete logs, the empty one among them.
recipe=$(grep -F "tezconv info -q --json /data/logs 2>&1 | jq" "$readme" | sed "s|/data/|$work/data/|g")
[ -n "$recipe" ] || { echo "the README has no recipe for incomplete logs"; exit 1; }
: >data/logs/vemo04_20140302103951.txt
"$make_log" --short --module 5 --name data/logs/vemo05_20140302103951.txt >/dev/null
found=$(bash -c "$recipe" || true)
# (The index is no log: no device names a log so.)
expected="tezconv: $work/data/logs/vemo04_20140302103951.txt: its size is 0 bytes, less than one sample (48 bytes)
$work/data/logs/vemo05_20140302103951.txt"
[ "$found" = "$expected" ] || fail "the README's recipe found: $found"

[ "$failures" -eq 0 ] && echo "every command of docs/daily.md and the README's recipe did as they say"
exit "$failures"
