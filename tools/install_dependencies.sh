#!/usr/bin/env bash
# Installs what the build and every test need and is missing: Debian's packages (after an
# apt-get update), then the Parquet and CSV readers of tests/readers from the npm registry at the
# versions of its package-lock.json. Does nothing and says nothing when everything is there.
# Needs root, or sudo, for the Debian packages.
#   tools/install_dependencies.sh                 everything below
#   tools/install_dependencies.sh --only PKG...   those Debian packages alone (CI's other steps)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# What each package is for: the build and its tests (cmake to jq); Python 3's headers, pybind11
# and what the module's tests read with (python3-dev to python3-distributed), left out of the
# build when missing; libnetcdf for -f netcdf and the tools and modules its tests read with
# (libnetcdf-dev to python3-h5py); GNU parallel for docs/batch.md's commands; Node.js for the
# readers.
packages=(cmake ninja-build g++ libgtest-dev clang-format man-db groff-base libcli11-dev
  nlohmann-json3-dev libpng-dev librsvg2-bin libxml2-utils chromium zstd libzstd-dev libsnappy-dev
  zlib1g-dev jq
  python3-dev pybind11-dev python3-numpy python3-pandas python3-pytest python3-zstandard
  python3-dask python3-distributed
  libnetcdf-dev netcdf-bin hdf5-tools python3-netcdf4 python3-xarray python3-h5py
  parallel nodejs)

# Installs the Debian packages among "$@" that are missing, retrying while another apt holds the
# lock (a machine that is just being set up often runs one).
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "run as root to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  local try
  for try in 1 2 3 4 5 6; do
    if "${sudo[@]}" apt-get update -qq &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
        >/dev/null; then
      return 0
    fi
    echo "apt-get failed (try $try); waiting for the lock"
    sleep 10
  done
  return 1
}

if [ "${1:-}" = --only ]; then
  shift
  install_missing "$@"
  exit
fi

install_missing "${packages[@]}"
# Debian's npm is a package of its own, which a Node.js that brings its own (NodeSource's)
# conflicts with.
command -v npm >/dev/null || install_missing npm
# npm ci again only when the lock file changed since the last one.
readers="$root/tests/readers"
if ! cmp -s "$readers/package-lock.json" "$readers/node_modules/.installed-package-lock.json"; then
  npm ci --prefix "$readers" --no-audit --no-fund --loglevel=error >/dev/null
  cp "$readers/package-lock.json" "$readers/node_modules/.installed-package-lock.json"
fi
