#!/usr/bin/env bash
# krovane-inspect on the example levels (in a scratch copy): --help,
# --version and bad arguments; the verdict line and exit status of each
# --pair case; the drawing of a whole file and of a folder; paths that name
# nothing in every mode; the groups of a library, as text and as JSON; the
# near duplicates of the example variants, with and without --against; files
# named outright, pages that would overwrite an input, and failed writes.
#   canonical_tool_modes.sh KROVANE-INSPECT KROVANE PLATFORM
set -u
# A pipeline's status is its first failing command's: the tool's, not tr's.
set -o pipefail
inspect=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
krovane=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
platform=${3:-posix}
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
check "new-levels.hsb 1" 2 "Try 'krovane-inspect --help' for more."

# Status, expected status, what failed.
expect_status() {
  if [ "$1" != "$2" ]; then
    echo "FAIL: $3: status $1, expected $2"
    failed=1
  fi
}

# --help on standard output names every mode with an example; --version is
# the banner's version line; no arguments or an unknown option is a short
# usage on standard error and status 2.
status=0
help=$("$inspect" --help 2> err.txt | tr -d '\r') || status=$?
expect_status "$status" 0 "--help"
for mode in --draw --pair --groups --similar --same-board --reversed --against --limit --html \
  --json --version; do
  grep -q -- "^  $mode" <<< "$help" || { echo "FAIL: --help does not name $mode"; failed=1; }
done
for mode in "" --draw --pair --groups "--groups --html" "--groups --json" "--similar 2" \
  "--similar 2 --against" --same-board --reversed; do
  grep -q -- "^ *krovane-inspect $mode" <<< "$help" ||
    { echo "FAIL: --help has no example of '$mode'"; failed=1; }
done
[ -s err.txt ] && { echo "FAIL: --help wrote to standard error"; failed=1; }
version=$("$inspect" --version | tr -d '\r')
banner=$(mkdir -p empty && cd empty && "$krovane" 2> /dev/null | tr -d '\r' | sed -n 2p)
[ "$version" = "$banner" ] || { echo "FAIL: --version gave '$version', not '$banner'"; failed=1; }
for args in "" "--frobnicate new-levels.hsb" "--draw --frobnicate" "--groups --frobnicate ." \
  "--similar" "--similar x ." "--similar 17 ." "--similar -1 ." "--similar 2" \
  "--same-board --against" "--reversed --html" "--reversed --frobnicate ." -h "--draw -h" \
  "--groups --json --json ." "--groups --html a.html --html b.html ." \
  "--similar 2 --html a.html --html b.html ." "--similar 2 --limit ." "--similar 2 --limit -3 ." \
  "--reversed --limit 2 --limit 3 ." "--groups --limit 2 ."; do
  status=0
  # shellcheck disable=SC2086
  "$inspect" $args > out.txt 2> err.txt || status=$?
  expect_status "$status" 2 "arguments '$args'"
  grep -q '^usage: krovane-inspect' err.txt || { echo "FAIL: '$args' gave no usage"; failed=1; }
  [ -s out.txt ] && { echo "FAIL: '$args' wrote to standard output"; failed=1; }
done

# A path that names nothing gets a message in every mode; the other paths
# are still done, and the status is 2.
for mode in "" --draw "--groups" "--similar 2" --same-board --reversed; do
  status=0
  # shellcheck disable=SC2086
  "$inspect" $mode nosuch.hsb new-levels.hsb > out.txt 2> err.txt || status=$?
  expect_status "$status" 2 "'$mode' with a missing path"
  grep -qxF 'krovane-inspect: no file or directory matches nosuch.hsb' <(tr -d '\r' < err.txt) ||
    { echo "FAIL: '$mode' with a missing path: $(cat err.txt)"; failed=1; }
  grep -q -e 'new-levels.hsb' -e '^1 file, ' out.txt ||
    { echo "FAIL: '$mode' stopped at the missing path"; failed=1; }
done

# A folder gives every level below it, in walk order, in every mode.
listed=$("$inspect" Collections | tr -d '\r' | cut -d' ' -f1 | uniq | tr '\\' '/')
[ "$listed" = "$(printf 'Collections/classic/starter.hsb\nCollections/extra/tricky.hsb')" ] ||
  { echo "FAIL: the listing of a folder gave: $listed"; failed=1; }
[ "$("$inspect" --draw Collections | grep -c '^Title: ')" = 5 ] ||
  { echo "FAIL: --draw of a folder did not draw its 5 levels"; failed=1; }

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
# --groups: the example check file repeats three library levels and one of
# its own; a path that names nothing is an error.
groups=$("$inspect" --groups Collections new-levels.hsb --html page.html | tr -d '\r')
summary="3 files, 13 levels read (2 invalid), 4 groups, 8 levels in groups"
[ "$(tail -n 1 <<< "$groups")" = "$summary" ] || {
  echo "FAIL: --groups summary: $(tail -n 1 <<< "$groups")"
  failed=1
}
[ "$(grep -c '<svg ' page.html)" = 8 ] || { echo "FAIL: --html: not 8 drawings"; failed=1; }
status=0
"$inspect" --groups Collections missing/*.hsb > out.txt 2> err.txt || status=$?
if [ "$status" != 2 ] || ! grep -q 'no file or directory matches missing/\*.hsb' err.txt; then
  echo "FAIL: --groups with a path that names nothing: status $status, $(cat err.txt)"
  failed=1
fi
grep -q '^2 files, ' out.txt || { echo "FAIL: --groups stopped at the missing path"; failed=1; }
# --json: the summary and the groups, as the text gives them.
json=$("$inspect" --groups --json Collections new-levels.hsb | tr -d '\r')
grep -q '"levelsInGroups": 8' <<< "$json" || { echo "FAIL: --json summary: $json"; failed=1; }
[ "$(grep -c '"path": ' <<< "$json")" = 8 ] || { echo "FAIL: --json members"; failed=1; }
# Titles: a level's Title key, or else its title line (the last text line
# before it after a blank line, without ';' or quotes), in the text, the JSON
# and the page of the groups and of a near search; krovane prints neither.
printf '; Corridor one\n # # # # # #\n# @ $     . #\n # # # # # #\n\n' > titled.hsb
printf '"Corridor two"\n # # # # # #\n# .     $ @ #\n # # # # # #\nTitle: Keyed\n\n' >> titled.hsb
printf "'Corridor three'\n\n # # # # # #\n# @   \$   . #\n # # # # # #\n" >> titled.hsb
for mode in --groups --same-board; do
  text=$("$inspect" $mode --html titles.html titled.hsb | tr -d '\r')
  json=$("$inspect" $mode --json titled.hsb | tr -d '\r')
  expected="Corridor one,Keyed"
  [ $mode = --same-board ] && expected="$expected,Corridor three"
  got=$(sed -n 's/^  titled.hsb level [0-9]* (lines [0-9]* - [0-9]*)  //p' <<< "$text" | paste -sd,)
  [ "$got" = "$expected" ] || { echo "FAIL: $mode titles: $got, expected $expected"; failed=1; }
  got=$(sed -n 's/^ *"title": "\(.*\)"$/\1/p' <<< "$json" | paste -sd,)
  [ "$got" = "$expected" ] || { echo "FAIL: $mode --json titles: $got, expected $expected"; failed=1; }
  got=$(grep -o '<cite>[^<]*</cite>' titles.html | sed 's/<[^>]*>//g' | paste -sd,)
  [ "$got" = "$expected" ] || { echo "FAIL: $mode page titles: $got, expected $expected"; failed=1; }
done
"$krovane" titled.hsb 2>&1 | grep -q Corridor && { echo "FAIL: krovane printed a title"; failed=1; }
rm titled.hsb titles.html
# Near duplicates of the example variants: each mode's summary; with
# --against, no pair joins two checked files; the page draws each pair twice
# beside its legend.
near() {
  local args=$1 expected=$2 got
  # shellcheck disable=SC2086
  got=$("$inspect" $args | tr -d '\r' | tail -n 1)
  [ "$got" = "$expected" ] || { echo "FAIL: $args: $got, expected $expected"; failed=1; }
}
near "--similar 2 Collections variants.hsb" "3 files, 11 levels read (1 invalid), 4 pairs"
# --limit writes the closest K alone; the summary still counts them all, and
# no progress line reaches a standard error that is not a terminal.
limited=$("$inspect" --similar 2 --limit 1 Collections variants.hsb 2> err.txt | tr -d '\r')
[ "$(grep -c '^Pair ' <<< "$limited")" = 1 ] || { echo "FAIL: --limit 1 wrote: $limited"; failed=1; }
[ "$(tail -n 1 <<< "$limited")" = "3 files, 11 levels read (1 invalid), 4 pairs" ] ||
  { echo "FAIL: --limit 1 summary: $(tail -n 1 <<< "$limited")"; failed=1; }
[ -s err.txt ] && { echo "FAIL: progress went to a standard error that is a file"; failed=1; }
near "--similar 0 Collections new-levels.hsb" "3 files, 13 levels read (2 invalid), 1 pair"
# Nine pairs of levels, five pairs of puzzles.
near "--similar 2 Collections variants.hsb new-levels.hsb" \
  "4 files, 18 levels read (2 invalid), 5 pairs"
near "--similar 2 --against Collections variants.hsb new-levels.hsb" \
  "4 files, 18 levels read (2 invalid), 5 pairs"
# Levels open at the drawing's edge take part like any other; the third is
# four cells from the second, more than N.
printf '%s\n' ' # # # # # # # # # #' '# @ $ . - - - - - -' ' # # # # # # # # # #' 'Title: a' '' \
  ' # # # # # # # # # #' '# @ . $ - - - - - -' ' # # # # # # # # # #' 'Title: b' '' \
  ' # # # # # # # # # # #' '# @ $ $ . - - - - - -' ' # # # # # # # # # #' 'Title: c' > open.hsb
near "--similar 3 open.hsb" "1 file, 3 levels read (0 invalid), 2 pairs"
# Tiny levels pair only within a third of their cells: these differ in 2.
printf '%s\n' ' # # # #' '# @ $ .' ' # # # #' '' ' # # # #' '# @ . $' ' # # # #' > tiny.hsb
near "--similar 3 tiny.hsb" "1 file, 2 levels read (0 invalid), 0 pairs"
near "--same-board Collections variants.hsb" \
  "3 files, 11 levels read (1 invalid), 3 groups, 7 levels in groups"
near "--reversed Collections variants.hsb" \
  "3 files, 11 levels read (1 invalid), 1 group, 2 levels in groups"
"$inspect" --similar 2 --html near.html Collections variants.hsb > /dev/null
# Two drawings a pair, and seven in the legend.
[ "$(grep -o '<svg ' near.html | wc -l)" = 15 ] || { echo "FAIL: --similar --html: not 15 drawings"; failed=1; }
grep -q 'hex mark' near.html || { echo "FAIL: --similar --html marks no cell"; failed=1; }
json=$("$inspect" --similar 2 --json Collections variants.hsb | tr -d '\r')
[ "$(grep -c '"distance": ' <<< "$json")" = 4 ] || { echo "FAIL: --similar --json: $json"; failed=1; }

# A file named outright is read in every mode, whatever its name; folders
# still leave hidden entries out.
cp new-levels.hsb .hidden.hsb
for mode in "" --draw --groups "--similar 0" --same-board --reversed; do
  status=0
  # shellcheck disable=SC2086
  "$inspect" $mode .hidden.hsb > out.txt 2> err.txt || status=$?
  expect_status "$status" 0 "'$mode' on a dot-file"
  grep -q -e '^\.hidden\.hsb 1 ' -e '^Title: \.hidden\.hsb level 1' -e '^1 file, 7 levels' out.txt ||
    { echo "FAIL: '$mode' did not read a dot-file named outright"; failed=1; }
done
# On POSIX "." is walked as any folder is (an empty walk would pass the
# dot-file check): its levels are listed and grouped, its dot-files left out.
if [ "$platform" = posix ]; then
  listed=$("$inspect" . | cut -d' ' -f1 | uniq)
  if ! grep -qx './new-levels.hsb' <<< "$listed" ||
    ! grep -qx './Collections/classic/starter.hsb' <<< "$listed"; then
    echo "FAIL: the listing of . gave: $listed"
    failed=1
  fi
  status=0
  grouped=$("$inspect" --groups .) || status=$?
  expect_status "$status" 0 "--groups ."
  grep -qxF '  ./new-levels.hsb level 6 (lines 44 - 48)  Foxtrot again, turned and mirrored' \
    <<< "$grouped" || { echo "FAIL: --groups . gave: $(tail -n 1 <<< "$grouped")"; failed=1; }
  if printf '%s\n' "$listed" "$grouped" | grep -q '^ *\./\.hidden'; then
    echo "FAIL: a folder's walk read a dot-file"
    failed=1
  fi
fi
rm .hidden.hsb

# A page is never written over a file the run reads, however it is spelled,
# nor over a folder; the refusal comes before any reading, and the input is
# left as it was.
cp variants.hsb kept.hsb
mkdir -p sub
for page in kept.hsb ./kept.hsb sub/../kept.hsb Collections/classic/starter.hsb sub; do
  for mode in --groups "--similar 2" --same-board; do
    status=0
    # shellcheck disable=SC2086
    "$inspect" $mode --html "$page" Collections kept.hsb > out.txt 2> err.txt || status=$?
    expect_status "$status" 2 "'$mode --html $page'"
    grep -q "^krovane-inspect: the page $page is " <(tr -d '\r' < err.txt) ||
      { echo "FAIL: '$mode --html $page' said: $(cat err.txt)"; failed=1; }
    [ -s out.txt ] && { echo "FAIL: '$mode --html $page' searched before refusing"; failed=1; }
  done
done
cmp -s variants.hsb kept.hsb || { echo "FAIL: an input was overwritten"; failed=1; }
cmp -s "$here/../../examples/Collections/classic/starter.hsb" Collections/classic/starter.hsb ||
  { echo "FAIL: a library file was overwritten"; failed=1; }
# A page that cannot be created fails at once.
status=0
"$inspect" --groups --html no/such/folder/page.html Collections > out.txt 2> err.txt || status=$?
expect_status "$status" 2 "a page in a missing folder"
grep -q 'cannot write no/such/folder/page.html' err.txt ||
  { echo "FAIL: an unwritable page said: $(cat err.txt)"; failed=1; }
[ -s out.txt ] && { echo "FAIL: an unwritable page was noticed after the search"; failed=1; }

# Standard output that cannot be written is said, with status 2.
if [ -w /dev/full ]; then
  for mode in "" --groups "--similar 2"; do
    status=0
    # shellcheck disable=SC2086
    "$inspect" $mode Collections > /dev/full 2> err.txt || status=$?
    expect_status "$status" 2 "'$mode' to a full device"
    grep -q 'cannot write standard output' err.txt ||
      { echo "FAIL: '$mode' to a full device said: $(cat err.txt)"; failed=1; }
  done
fi

# A path that is not UTF-8 is written into the page as UTF-8, with U+FFFD.
if [ "$platform" = posix ]; then
  name=$(printf 'bad\377name.hsb')
  cp new-levels.hsb "$name"
  "$inspect" --groups --html bad.html "$name" > /dev/null
  grep -q "$(printf 'bad\357\277\275name.hsb')" bad.html ||
    { echo "FAIL: the page does not name the file with U+FFFD"; failed=1; }
  grep -q "$(printf '\377')" bad.html && { echo "FAIL: the page holds a byte that is not UTF-8"; failed=1; }
  rm "$name"
fi
exit $failed
