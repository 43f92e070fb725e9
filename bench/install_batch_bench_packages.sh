#!/usr/bin/env bash
# Installs the Debian packages that bench/run_batch_bench.sh needs and that are missing: the build
# of the bench preset, Debian's numpy (for the logs and the numpy script, run by /usr/bin/python3,
# as a python3 earlier on PATH may be a build of its own without it) and GNU time. Needs root, or
# sudo without a password; does nothing when everything is there.
set -euo pipefail
packages=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libbenchmark-dev
  python3 python3-numpy time)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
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
    exit 0
  fi
  echo "apt-get failed (try $try); waiting for the lock"
  sleep 10
done
exit 1
