#!/usr/bin/env bash
# make_sample_log under a file size limit, as on a full disk: it fails, saying so, and leaves no
# file cut short, neither a new one nor in place of the log that had the name before.
# Usage: make_sample_log_test.sh MAKE_SAMPLE_LOG
set -euo pipefail
make_log=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Writes past 100 blocks of 512 bytes fail (SIGXFSZ ignored, as a shell's trap '' passes it on).
limited() {
  (
    trap '' XFSZ
    ulimit -f 100
    exec "$make_log" "$@"
  )
}

"$make_log" --seed 7 >/dev/null
sha256sum vemo00_20140302103951.txt >before.sha256
status=0
limited --seed 8 >out.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "over an existing log: exit $status, not 1"
grep -q '^make_sample_log: cannot write vemo00_20140302103951.txt' err.txt ||
  fail "over an existing log: no failure line: $(cat err.txt)"
sha256sum --quiet -c before.sha256 || fail "the existing log was changed"

mkdir fresh
status=0
(cd fresh && limited --module 3 >../out.txt 2>../err.txt) || status=$?
[ "$status" -eq 1 ] || fail "a new log: exit $status, not 1"
[ -z "$(ls -A fresh)" ] || fail "a new log: left $(ls -A fresh)"

# Without the limit the log is whole, and nothing else is left beside it.
(cd fresh && "$make_log" --module 3 >/dev/null)
[ "$(ls -A fresh)" = vemo03_20140302103951.txt ] || fail "left beside the log: $(ls -A fresh)"
[ "$(stat -c %s fresh/vemo03_20140302103951.txt)" -eq 2880000 ] || fail "the log is not whole"
# A name as long as a file name can be (255 bytes) is written like any other.
long="vemo00_$(printf 'a%.0s' $(seq 244)).txt"
(cd fresh && "$make_log" --name "$long" >/dev/null) || fail "a name of 255 bytes was not written"
[ "$(stat -c %s "fresh/$long")" -eq 2880000 ] || fail "the log of a 255-byte name is not whole"
rm -f "fresh/$long"

ls -A | grep -v -x -e vemo00_20140302103951.txt -e before.sha256 -e out.txt -e err.txt \
  -e fresh && fail "left in the folder: $(ls -A)"

[ "$failures" -eq 0 ]
