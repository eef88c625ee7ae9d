#!/usr/bin/env bash
# Builds every program a user runs (norvex and the companion tools, in
# build/: build/calc/norvex, build/tools/..., build/belt/fcbelt) and the
# Python module, installs the module for the system's python3 (as root;
# otherwise it stays in build/python), then runs norvex on the shipped
# table (it reads fc_tab10.dat from the current directory). Tests and
# benchmarks are left out of this build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNORVEX_BENCH=OFF >/dev/null
cmake --build "$root/build" -j2 >/dev/null
if [[ $(id -u) -eq 0 ]]; then
  "$root/scripts/install_python.sh" >&2
else
  echo "not root: the Python module is not installed; PYTHONPATH=$root/build/python finds it" >&2
fi
cd "$root/data"
exec "$root/build/calc/norvex"
