#!/usr/bin/env bash
# Installs the Debian packages that building (run) or testing (test) needs,
# and any others named after that word, when they are missing. Nothing
# comes from anywhere but Debian's archive.
#
#   setup.sh [run|test] [PACKAGE...]
set -euo pipefail

# The programs, and the Python module, which the default build makes too.
packages=(cmake make g++ libboost-dev pybind11-dev python3-dev python3-numpy libopenblas-dev)
if [[ "${1:-run}" == test ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev strace gnuplot-nox clang libclang-rt-14-dev)
  # The Python module's tests and its example.
  packages+=(python3-pytest python3-matplotlib)
  # The scan's runs on a dask.distributed cluster, which its tests start locally.
  packages+=(python3-distributed)
fi
packages+=("${@:2}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
