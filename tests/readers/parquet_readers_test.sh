#!/usr/bin/env bash
# The ParquetReaders test: runs check_parquet.mjs with the packages of this directory. Skips (77)
# when Node.js or the packages are missing, but fails instead on CI (CI=true).
# Usage: parquet_readers_test.sh TEZCONV EXPECTED_FLOATS convert
#        parquet_readers_test.sh --check check_dataset.mjs ARGUMENTS... (another check of here)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=check_parquet.mjs
if [ "${1:-}" = --check ]; then
  check=$2
  shift 2
fi
missing=
if ! command -v node >/dev/null; then
  missing="node (apt-get install nodejs npm)"
elif [ ! -d "$here/node_modules/@duckdb/node-api" ] || [ ! -d "$here/node_modules/hyparquet" ] ||
  [ ! -d "$here/node_modules/hyparquet-compressors" ] || [ ! -d "$here/node_modules/nodejs-polars" ] ||
  [ ! -d "$here/node_modules/parquet-wasm" ] || [ ! -d "$here/node_modules/apache-arrow" ]; then
  missing="the readers (npm ci --prefix tests/readers)"
fi
if [ -n "$missing" ]; then
  echo "missing $missing"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
exec node "$here/$check" "$@"
