#!/usr/bin/env bash
# The recipes of the README and docs/command-line.md that run on a folder of logs, each the
# fenced block after a "<!-- recipe: NAME -->" line, run as the page has them with what the
# README's set-up installs: /data is a scratch folder with a few logs, tezconv the built one, the
# repository's folder the source tree. Each must exit 0; the queries must print their rows.
# Usage: recipes_docs_test.sh TEZCONV MAKE_SAMPLE_LOG SOURCE_DIR PYTHON_MODULE_DIR
set -euo pipefail
tezconv=$1
make_log=$2
source_dir=$3
python_dir=$4
if [ ! -d "$source_dir/tests/readers/node_modules/@duckdb/node-api" ] || ! command -v node >/dev/null; then
  echo "SKIPPED: the readers are not installed (tools/install_dependencies.sh)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p bin data/logs
ln -s "$tezconv" bin/tezconv
export PATH="$work/bin:$PATH"
(cd data/logs && "$make_log" >/dev/null && "$make_log" --module 1 >/dev/null)
"$make_log" >/dev/null

# Prints the fenced block after "<!-- recipe: $2 -->" of document $1, without its fences.
recipe() {
  awk -v mark="<!-- recipe: $2 -->" '
    $0 == mark { found = 1; next }
    found && /^```/ { if (on) exit; on = 1; next }
    on { print }' "$source_dir/$1"
}

failures=0
# Runs recipe $2 of document $1 and checks that its output holds the text $3.
run_recipe() {
  local text output
  text=$(recipe "$1" "$2")
  [ -n "$text" ] || { echo "FAILED: $1 has no recipe $2"; failures=1; return; }
  text=${text//\/data\//$work/data/}
  text=${text//tests\/readers\//$source_dir/tests/readers/}
  text=${text//build\/default\/python/$python_dir}
  if ! output=$(bash -euo pipefail -c "$text" 2>&1); then
    printf 'FAILED: %s of %s:\n%s\n' "$2" "$1" "$output"
    failures=1
  elif ! grep -qF -- "$3" <<<"$output"; then
    printf 'FAILED: %s of %s printed no "%s":\n%s\n' "$2" "$1" "$3" "$output"
    failures=1
  fi
}

run_recipe README.md command-line 'avg(module0_ch3)'
run_recipe README.md info 'vemo00_20140302103951.txt'
run_recipe docs/command-line.md parquet-folder 'vemo01_20140302103951.parquet'
# The module is built where Python's headers are, and never by a sanitizer preset.
if compgen -G "$python_dir/tezconv*.so" >/dev/null; then
  run_recipe README.md python 'vemo00_20140302103951.txt'
fi

[ "$failures" -eq 0 ] && echo "every recipe ran"
exit "$failures"
