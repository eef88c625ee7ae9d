#!/usr/bin/env bash
# run.sh's last step, scripts/run_calculator.sh, with the built norvex:
# without a terminal (no stdin, as CI runs it, or a closed one) it answers
# one example query and ends with status 0; a calculator that answers
# nothing fails it; at a terminal (a pty from script(1)) it is norvex's
# own dialogue.
#
#   run_calculator_test.sh NORVEX SOURCE_DIR
set -uo pipefail
norvex=$1
source_dir=$2
ending="$source_dir/scripts/run_calculator.sh"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expect_answer() {  # what, status, output
  [[ $2 -eq 0 ]] || fail "$1: status $2, not 0"
  grep -qx "with 90.00%    4.342571E-01        2.022427" <<<"$3" || fail "$1: no answer to 1.2 0.5 in: $3"
  [[ $3 != *$'\r'* ]] || fail "$1: CRs left in the shown answer"
}

out=$("$ending" "$norvex" "$source_dir/data" </dev/null 2>/dev/null)
expect_answer "standard input /dev/null" $? "$out"
out=$("$ending" "$norvex" "$source_dir/data" <&- 2>/dev/null)
expect_answer "standard input closed" $? "$out"

"$ending" /bin/true "$source_dir/data" </dev/null >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "a calculator that answers nothing passed"

# At a terminal the dialogue reads what is typed: the prompt comes back
# after the answer, and the example query is not run in its place.
out=$( (printf '4.5 0.8\n'; sleep 2; printf '\004') |
  script -qec "'$ending' '$norvex' '$source_dir/data'" /dev/null 2>&1 | tr -d '\r')
grep -q "with 90.00%        3.184117        5.815883" <<<"$out" || fail "terminal: 4.5 0.8 not answered in: $out"
[[ $out != *"example query"* ]] || fail "terminal: the example query ran instead of the dialogue"

[[ $failures -eq 0 ]] && echo "run_calculator.sh: all cases passed"
exit $((failures > 0))
