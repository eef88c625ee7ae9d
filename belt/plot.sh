#!/usr/bin/env bash
# Draws docs/belt.svg, docs/belt_error.svg and docs/belt_far_error.svg
# from data/fc_tab10.dat, and docs/poisson_belt.svg and
# docs/poisson_coverage.svg for b = 3 at 90 %, and docs/limits_coverage.svg:
# fcbelt and fcpoisson write the data, gnuplot draws it. Builds them if needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target fcbelt fcpoisson -j2 >/dev/null

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/belt/fcbelt" plot-data "$root/data/fc_tab10.dat" "$data"
from="$(awk 'NR == 8 { print $1 }' "$root/data/fc_tab10.dat")"
gnuplot -e "data='$data'; out='$root/docs'; from=$from" "$root/belt/belt.gp"
echo "wrote $root/docs/belt.svg, belt_error.svg and belt_far_error.svg"

# The Poisson belt: acceptance sets, one count's interval, the coverage.
fcpoisson="$build/tools/fcpoisson"
n0=6
"$fcpoisson" --acceptance --cl 90 --format csv --mu 0:15:0.05 3 >"$data/acceptance.csv"
"$fcpoisson" --coverage --cl 90 --format csv --mu 0:15:0.005 3 >"$data/coverage.csv"
"$fcpoisson" --coverage --cl 90 --format csv --raw --mu 0:15:0.005 3 >"$data/coverage_raw.csv"
"$fcpoisson" --coverage --cl 90 --format csv --mu-max 15 3 >"$data/coverage_steps.csv"
read -r lower upper < <("$fcpoisson" --cl 90 --format csv "$n0" 3 | awk -F, 'NR == 2 { print $4, $5 }')
gnuplot -e "data='$data'; out='$root/docs'; n0=$n0; lower=$lower; upper=$upper" "$root/belt/poisson_belt.gp"
echo "wrote $root/docs/poisson_belt.svg and poisson_coverage.svg"

# The four methods' coverage side by side (docs/limits.md).
"$fcpoisson" --coverage --method fc,rw,cls,bayes --cl 90 --format csv --mu 0:15:0.005 3 >"$data/limits_coverage.csv"
gnuplot -e "data='$data'; out='$root/docs'" "$root/belt/limits_coverage.gp"
echo "wrote $root/docs/limits_coverage.svg"
