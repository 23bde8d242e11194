#!/usr/bin/env bash
# krovane-inspect --review on the example levels (in a scratch copy): its
# exit statuses (0 when every level is new and nothing is warned, 1 for a
# copy, a variant, an invalid level or a warning, 2 for bad arguments and
# paths that name nothing), the library it takes (Collections when no
# --against is given), the summary line as text and as JSON, and a library
# file submitted too.
#   review.sh KROVANE-INSPECT
set -u
set -o pipefail
inspect=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$here/../../examples/." "$work/"
cd "$work"
# Two levels that nothing in the examples resembles, boxes on goals.
printf ' # # # # # # #\n# @   *       #\n # # # # # # #\n\n' > fresh.hsb
printf '   # # # #\n  #       #\n #   * *   #\n#     @     #\n #   *     #\n  #       #\n   # # # #\n' >> fresh.hsb
# A new level whose only fault is a second player mark.
printf ' # # # # # # #\n# @   *     @ #\n # # # # # # #\n' > warned.hsb
failed=0

# Arguments, expected status, expected last line of standard output or,
# when it has none, of standard error.
check() {
  local status=0 args=$1 expected_status=$2 expected_line=$3 out err line
  read -r -a argv <<< "$args"
  out=$("$inspect" --review "${argv[@]}" 2> "$work/err.txt") || status=$?
  line=$(printf '%s\n' "$out" | tr -d '\r' | tail -n 1)
  [ -n "$line" ] || line=$(tr -d '\r' < "$work/err.txt" | tail -n 1)
  if [ "$status" != "$expected_status" ] || [ "$line" != "$expected_line" ]; then
    echo "FAIL: --review $args: status $status, last line: $line"
    echo "      expected status $expected_status, last line: $expected_line"
    failed=1
  fi
}

check "new-levels.hsb variants.hsb" 1 "12 levels: 4 copies, 6 variants, 1 new, 1 invalid; 0 warnings"
check "--against Collections new-levels.hsb" 1 "7 levels: 4 copies, 1 variant, 1 new, 1 invalid; 0 warnings"
check "--against Collections/extra new-levels.hsb" 1 "7 levels: 1 copy, 1 variant, 4 new, 1 invalid; 0 warnings"
# At N = 0 the wall added is no variant.
check "--within 0 --limit 1 variants.hsb" 1 "5 levels: 0 copies, 4 variants, 1 new, 0 invalid; 0 warnings"
check "fresh.hsb" 0 "2 levels: 0 copies, 0 variants, 2 new, 0 invalid; 0 warnings"
check "warned.hsb" 1 "1 level: 0 copies, 0 variants, 1 new, 0 invalid; 1 warning"
# A library file submitted too is reviewed as submitted: against the rest.
check "Collections/classic/starter.hsb" 0 "3 levels: 0 copies, 0 variants, 3 new, 0 invalid; 0 warnings"
check "missing.hsb fresh.hsb" 2 "2 levels: 0 copies, 0 variants, 2 new, 0 invalid; 0 warnings"
check "" 2 "Try 'krovane-inspect --help' for more."
check "--within 17 fresh.hsb" 2 "Try 'krovane-inspect --help' for more."
check "--within 2 --within 2 fresh.hsb" 2 "Try 'krovane-inspect --help' for more."
check "--limit x fresh.hsb" 2 "Try 'krovane-inspect --help' for more."
check "--bogus fresh.hsb" 2 "Try 'krovane-inspect --help' for more."
# The page: written beside the text, one section per level, and refused
# before any work when it would write over an input.
check "--html page.html fresh.hsb" 0 "2 levels: 0 copies, 0 variants, 2 new, 0 invalid; 0 warnings"
[ "$(grep -c "<section id=\"level-" page.html)" = 2 ] ||
  { echo "FAIL: --html page.html: not one section a level"; failed=1; }
check "--html fresh.hsb fresh.hsb" 2 "krovane-inspect: the page fresh.hsb is fresh.hsb, which this run reads"

# Without Collections and --against, the submission is reviewed on its own.
mkdir alone && cp new-levels.hsb alone/
(cd alone && "$inspect" --review new-levels.hsb > out.txt); status=$?
[ "$status" = 1 ] && [ "$(tail -n 1 alone/out.txt | tr -d '\r')" = \
  "7 levels: 1 copy, 0 variants, 5 new, 1 invalid; 0 warnings" ] ||
  { echo "FAIL: a review without a library: status $status"; cat alone/out.txt; failed=1; }

# The JSON document says the same.
json=$("$inspect" --review --json new-levels.hsb variants.hsb | tr -d '\r'); status=$?
[ "$status" = 1 ] || { echo "FAIL: --json: status $status"; failed=1; }
for field in '"levels": 12' '"copies": 4' '"variants": 6' '"new": 1' '"invalid": 1' \
  '"verdict": "copy"' '"kind": "reversed"' '"files": ['; do
  grep -qF -- "$field" <<< "$json" || { echo "FAIL: --json lacks $field"; failed=1; }
done

exit $failed
