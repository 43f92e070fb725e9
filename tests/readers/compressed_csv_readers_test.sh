#!/usr/bin/env bash
# The CompressedCsvReaders test: runs check_compressed_csv.mjs with DuckDB from this directory's
# packages. Skips (77) when Node.js or the packages are missing, but fails instead on CI (CI=true).
# Usage: compressed_csv_readers_test.sh TEZCONV
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=
if ! command -v node >/dev/null; then
  missing="node (apt-get install nodejs npm)"
elif [ ! -d "$here/node_modules/@duckdb/node-api" ]; then
  missing="DuckDB (npm ci --prefix tests/readers)"
fi
if [ -n "$missing" ]; then
  echo "missing $missing"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
exec node "$here/check_compressed_csv.mjs" "$@"
