#!/usr/bin/env bash
# krovane-inspect --pair, --draw and --groups on the example levels (in a
# scratch copy): the verdict line and exit status of each case, the messages
# for bad arguments, the drawing of a whole file, and the groups of a library.
set -u
inspect=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$here/../../examples/." "$work/"
# Two corridors of one size whose box and goal change places.
printf ' # # # #\n# @ $ . #\n # # # #\n\n # # # #\n# @ . $ #\n # # # #\n' > "$work/corridors.hsb"
cd "$work"
failed=0

# Arguments, expected status, expected last line of output (or of the error).
check() {
  local status=0 args=$1 expected_status=$2 expected_line=$3 output
  read -r -a argv <<< "$args"
  output=$("$inspect" --pair "${argv[@]}" 2>&1) || status=$?
  output=$(printf '%s\n' "$output" | tr -d '\r' | tail -n 1)
  if [ "$status" != "$expected_status" ] || [ "$output" != "$expected_line" ]; then
    echo "FAIL: --pair $args: status $status, last line: $output"
    echo "      expected status $expected_status, last line: $expected_line"
    failed=1
  fi
}

check "new-levels.hsb 6 new-levels.hsb 5" 0 "The same puzzle."
check "new-levels.hsb 1 Collections/classic/starter.hsb 1" 0 "The same puzzle."
check "new-levels.hsb 3 Collections/classic/starter.hsb 3" 0 "The same puzzle."
check "new-levels.hsb 4 Collections/extra/tricky.hsb 1" 1 \
  "Different puzzles: players in different regions."
check "new-levels.hsb 1 new-levels.hsb 2" 1 "Different puzzles: different canonical size (5 x 3 and 4 x 2)."
check "corridors.hsb 1 corridors.hsb 2" 1 "Different puzzles: different layout (the keys differ)."
check "missing.hsb 1 new-levels.hsb 1" 2 "krovane-inspect: cannot read missing.hsb"
check "new-levels.hsb 99 new-levels.hsb 1" 2 "krovane-inspect: new-levels.hsb has no level 99 (it has 7)"
check "new-levels.hsb 7 new-levels.hsb 1" 2 "krovane-inspect: new-levels.hsb level 7 has no player"
check "new-levels.hsb x new-levels.hsb 1" 2 "krovane-inspect: 'x' is not a level number"
check "new-levels.hsb 1" 2 "usage: krovane-inspect --pair FILE LEVEL FILE LEVEL"

# --draw: one drawing per level with a player, each with its title.
drawn=$("$inspect" --draw new-levels.hsb | tr -d '\r')
[ "$(grep -c '^Title: new-levels.hsb level ' <<< "$drawn")" = 6 ] || {
  echo "FAIL: --draw gave $(grep -c '^Title: ' <<< "$drawn") titles, expected 6"
  failed=1
}
grep -qxF '(new-levels.hsb level 7 has no player)' <<< "$drawn" || {
  echo "FAIL: --draw does not name the level without a player"
  failed=1
}
# --groups: the example check file repeats three reference levels and one of
# its own; a path that names nothing is an error.
groups=$("$inspect" --groups Collections new-levels.hsb --html page.html | tr -d '\r')
summary="3 files, 13 levels read (2 invalid), 4 groups, 8 levels in groups"
[ "$(tail -n 1 <<< "$groups")" = "$summary" ] || {
  echo "FAIL: --groups summary: $(tail -n 1 <<< "$groups")"
  failed=1
}
[ "$(grep -c '<svg ' page.html)" = 8 ] || { echo "FAIL: --html: not 8 drawings"; failed=1; }
status=0
"$inspect" --groups Collections missing/*.hsb > /dev/null 2> err.txt || status=$?
if [ "$status" != 2 ] || ! grep -q 'no file or directory matches missing/\*.hsb' err.txt; then
  echo "FAIL: --groups with a path that names nothing: status $status, $(cat err.txt)"
  failed=1
fi
exit $failed
