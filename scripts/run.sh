#!/usr/bin/env bash
# Builds every program a user runs (norvex and the companion tools, in
# build/: build/calc/norvex, build/tools/..., build/belt/fcbelt) and the
# Python module, installs the module for the system's python3 (as root;
# otherwise it stays in build/python), then runs norvex on the shipped
# table: its dialogue at a terminal, one example query otherwise, so that
# a script's set-up ends with status 0 (run_calculator.sh). Tests and
# benchmarks are left out of this build. What it is doing goes to
# standard error as it goes, so that minutes of building are not silence.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

say() { echo "run.sh: $*" >&2; }

# cmake's "[ 45%] Building ..." lines: at a terminal on one line, redrawn
# in place; anything else (a warning, an error) in full. Elsewhere, as
# they come.
show_progress() {
  if [[ ! -t 2 ]]; then
    cat >&2
    return
  fi
  local width line
  width=$(($(tput cols 2>/dev/null || echo 80) - 1))
  while IFS= read -r line; do
    if [[ $line == "["*"%]"* ]]; then
      printf '\r\033[K%s' "${line:0:width}" >&2
    else
      printf '\r\033[K%s\n' "$line" >&2
    fi
  done
  printf '\r\033[K' >&2
}

say "checking the Debian packages (installing the missing ones can take a few minutes)"
"$root/scripts/setup.sh" run
say "configuring build/"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNORVEX_BENCH=OFF >/dev/null
say "building the programs and the Python module (2 to 4 minutes on two cores the first time)"
cmake --build "$root/build" -j2 2>&1 | show_progress
say "built"
if [[ $(id -u) -eq 0 ]]; then
  say "installing the Python module for the system's python3"
  "$root/scripts/install_python.sh" >&2
else
  say "not root: the Python module is not installed; PYTHONPATH=$root/build/python finds it"
fi
exec "$root/scripts/run_calculator.sh" "$root/build/calc/norvex" "$root/data"
