#!/usr/bin/env bash
# The end of run.sh: norvex on the shipped table (it reads fc_tab10.dat
# from the current directory). At a terminal, its dialogue. Otherwise (a
# script, CI, `run.sh < /dev/null`) nobody can answer its prompt, and it
# would stop at the end of input with a run-time error, status 1: one
# example query is run through it instead, shown, and the set-up ends
# with status 0.
#
#   run_calculator.sh NORVEX DATA_DIR
set -euo pipefail
norvex="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
cd "$2"

if [[ -t 0 ]]; then
  exec "$norvex"
fi

query="1.2 0.5"
echo "run.sh: standard input is not a terminal: the example query $query instead of the dialogue" >&2
# The end of input that follows the query ends norvex with its run-time
# error, as it always does; only its answer tells whether it works.
answer=$(printf '%s\n' "$query" | "$norvex" 2>/dev/null | tr -d '\r') || true
printf '%s\n' "$answer"
if ! grep -q "effect's limits are equal" <<<"$answer"; then
  echo "run.sh: norvex gave no answer to the example query" >&2
  exit 1
fi
echo "run.sh: done; at a terminal, $norvex (run in $PWD) answers your own" >&2
