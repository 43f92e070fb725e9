#!/usr/bin/env bash
# Installs the Debian packages that bench/run_batch_bench.sh needs and that are missing: the build
# of the bench preset, Debian's numpy (for the logs and the numpy script, run by /usr/bin/python3,
# as a python3 earlier on PATH may be a build of its own without it), GNU time, the codec
# libraries of Parquet, and Node.js with the readers' DuckDB (npm ci --prefix tests/readers) for
# the query over the Parquet files. Needs root, or sudo without a password for the Debian
# packages; does nothing when everything is there.
set -euo pipefail
packages=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libbenchmark-dev
  python3 python3-numpy time libzstd-dev libsnappy-dev zlib1g-dev zstd nodejs)
# Debian's npm is a package of its own; a Node.js that brings its own (NodeSource's) needs none.
command -v npm >/dev/null || packages+=(npm)
root=$(cd "$(dirname "$0")/.." && pwd)
# The readers' packages, once Node.js is there.
install_readers() {
  [ -d "$root/tests/readers/node_modules/@duckdb/node-api" ] ||
    npm ci --prefix "$root/tests/readers" --no-audit --no-fund >/dev/null
}
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  install_readers
  exit 0
fi
echo "installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "run as root to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
# Another apt may hold the lock for a while on a machine that is just being set up.
for try in 1 2 3 4 5 6; do
  if "${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
    install_readers
    exit 0
  fi
  echo "apt-get failed (try $try); waiting for the lock"
  sleep 10
done
exit 1
