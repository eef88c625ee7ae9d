#!/usr/bin/env bash
# Each folder of model/ is one family of models, and families depend one
# way only: a header of model/ may include its own family and those listed
# below it here, nothing else of the project. A family not listed fails,
# so a new one states its place.
#
#   model_includes.sh SOURCE_DIR
set -euo pipefail
model="$1/model"

declare -A below=(
  [numeric]=""
  [gauss]="numeric"
  [poisson]="numeric"
  [nuisance]="poisson numeric"
  [limits]="nuisance poisson numeric"
  [scan]=""
  [combine]="limits nuisance poisson numeric"
)

status=0
for dir in "$model"/*/; do
  family=$(basename "$dir")
  if [[ ! -v below[$family] ]]; then
    echo "model/$family: a family with no place in the order of families (tests/layout/model_includes.sh)"
    status=1
    continue
  fi
  allowed=" $family ${below[$family]} "
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"$line")
    if [[ $target != model/*/* ]]; then
      echo "${file#"$1"/}: includes $target, outside model/"
      status=1
      continue
    fi
    other=$(cut -d/ -f2 <<<"$target")
    if [[ $allowed != *" $other "* ]]; then
      echo "${file#"$1"/}: includes $target, a family that is not below $family"
      status=1
    fi
  done < <(grep -rH '#include "' "$dir" --include='*.hpp' --include='*.cpp' || true)
done
# Nothing of model/ sits outside a family's folder.
for file in "$model"/*.hpp "$model"/*.cpp; do
  [[ -e $file ]] || continue
  echo "${file#"$1"/}: outside every family's folder"
  status=1
done
exit $status
