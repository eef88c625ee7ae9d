#!/usr/bin/env bash
# Runs the examples of the README and of every file in docs/ as written:
# every block fenced as "```sh example", file by file and in order, each
# in a fresh shell with errexit (as a script with `set -e` runs them; a
# pipeline's status is its last command's), at the top of a scratch tree
# (a copy of data/, and build/ standing for the build tree), with HOME a
# scratch directory. A block must end with status 0; when the file follows
# it with a block fenced as "```output", what it prints on standard output
# must be exactly that. An example may not leave a file in the tree: run
# by hand, it would leave it in the reader's clone.
#
#   run_examples.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
shopt -s nullglob
build="$1" source="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree" "$work/home"
cp -R "$source/data" "$work/tree/data"
ln -s "$build" "$work/tree/build"

# The files of the scratch tree, build/ left out.
tree_files() { (cd "$work/tree" && find . -path ./build -prune -o -print | sort); }

# block_N.sh for each example of a file, block_N.out for the output block after it.
split_examples() {
  awk -v dir="$2" '
    /^```sh example[[:space:]]*$/ { n++; file = dir "/block_" n ".sh"; inside = 1; last = n; next }
    /^```output[[:space:]]*$/ && last { file = dir "/block_" last ".out"; inside = 1; next }
    /^```/ && inside { inside = 0; close(file); file = ""; next }
    /^```/ { last = 0; next }
    inside { print > file; next }
    NF { last = 0 }
  ' "$1"
}

# fcscan runs the Python module, which a sanitizer build leaves out: its
# examples are left to the build that has it.
has_module=0
compgen -G "$build/python/norvex/_core*.so" >/dev/null && has_module=1
needs_missing_module() { ((!has_module)) && grep -q 'fcscan' "$1"; }

count=0 failed=0 skipped=0
tree_files > "$work/files_before"
for doc in "$source/README.md" "$source"/docs/*.md; do
  name="${doc#"$source"/}"
  blocks="$work/blocks/$name"
  mkdir -p "$blocks"
  split_examples "$doc" "$blocks"
  n=0
  scripts=("$blocks"/block_*.sh)
  ((${#scripts[@]})) || continue
  for script in $(printf '%s\n' "${scripts[@]}" | sort -V); do
    n=$((n + 1))
    if needs_missing_module "$script"; then skipped=$((skipped + 1)); continue; fi
    count=$((count + 1))
    expected="${script%.sh}.out"
    status=0 ok=1
    (cd "$work/tree" && HOME="$work/home" bash -e "$script" >"$work/out" 2>"$work/err" </dev/null) || status=$?
    if ((status != 0)); then
      echo "$name, example $n ended with status $status:"; sed 's/^/    /' "$script"; sed 's/^/  stderr: /' "$work/err"
      ok=0
    elif [[ -f "$expected" ]] && ! diff -u "$expected" "$work/out" >"$work/diff"; then
      echo "$name, example $n printed other output:"; sed 's/^/    /' "$script"; cat "$work/diff"
      ok=0
    fi
    tree_files > "$work/files_after"
    if ! diff "$work/files_before" "$work/files_after" >"$work/diff"; then
      echo "$name, example $n left files in the tree:"; grep '^[<>]' "$work/diff"
      ok=0
      cp "$work/files_after" "$work/files_before"
    fi
    ((ok)) || failed=$((failed + 1))
  done
done
((count > 0)) || { echo "no examples found in $source/README.md or $source/docs"; exit 1; }
echo "$count examples: $((count - failed)) passed, $failed failed"
((skipped == 0)) || echo "$skipped examples of fcscan left out: this build has no Python module"
((failed == 0))
