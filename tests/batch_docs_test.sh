#!/usr/bin/env bash
# The commands of docs/batch.md, as the page has them, run here on a small set of logs: GNU
# parallel with a hosts file of this machine alone and several jobs, both ways of moving files;
# a job array's tasks, one after another; the one-machine forms. Each must exit 0 and leave exactly
# the files of one direct `tezconv convert` call, and the logs as they were.
# Usage: batch_docs_test.sh TEZCONV MAKE_SAMPLE_LOG DOCUMENT
set -euo pipefail
tezconv=$1
make_log=$2
document=$3
command -v parallel >/dev/null || {
  echo "SKIPPED: GNU parallel is not installed (apt-get install parallel)"
  exit 77
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin home logs
ln -s "$tezconv" bin/tezconv
# parallel keeps its state under the home directory.
export PATH="$work/bin:$PATH" HOME="$work/home"

# Six logs, one with a space in its name, and a file that is not a log.
for module in 0 1 2 3 4; do
  (cd logs && "$make_log" --module "$module" --seed "$((module + 1))" >/dev/null)
done
(cd logs && "$make_log" --module 5 --seed 6 --name 'vemo05_2014 0302.txt' >/dev/null)
echo "not a log" >logs/notes.txt
sha256sum logs/* >logs.sha256

tezconv convert -q -o expected logs
[ "$(find expected -type f | wc -l)" -eq 6 ] || { echo "the direct call made no 6 files"; exit 1; }

# Prints the commands between "<!-- begin $1 -->" and "<!-- end $1 -->", without the fences.
commands() {
  awk -v begin="<!-- begin $1 -->" -v end="<!-- end $1 -->" \
    '$0 == end { on = 0 } on && !/^```/ { print } $0 == begin { on = 1 }' "$document"
}

failures=0
# Runs the commands of block $1 in a fresh start, the environment given after it.
run_block() {
  local name=$1
  shift
  local text
  text=$(commands "$name")
  [ -n "$text" ] || { echo "docs/batch.md has no block $name"; exit 1; }
  env "$@" bash -euo pipefail -c "$text" || { echo "FAILED: $name exited $?"; failures=1; }
}

# Checks that the block's run left csv/ equal to the direct call's files and the logs untouched.
check() {
  if ! diff -r expected csv; then
    echo "FAILED: $1 left other files than the direct call"
    failures=1
  fi
  sha256sum --quiet -c logs.sha256 || { echo "FAILED: $1 changed the logs"; failures=1; }
  rm -rf csv
}

printf '4/:\n' >hosts
for block in parallel-shared parallel-transfer; do
  run_block "$block"
  check "$block"
done

run_block job-list
for task in 0 1 2; do
  run_block job-array SLURM_ARRAY_TASK_ID="$task" SLURM_ARRAY_TASK_COUNT=3 SLURM_CPUS_PER_TASK=2
done
check job-array

run_block one-machine
check one-machine

[ "$failures" -eq 0 ] && echo "every command of docs/batch.md made the direct call's files"
exit "$failures"
