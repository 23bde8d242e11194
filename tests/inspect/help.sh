#!/usr/bin/env bash
# krovane-inspect's usage and --help, against its table of modes: no line
# of either is wider than 80 columns, and every mode of the table (read from
# the source, where the dispatch takes it) is selected by its option, has a
# usage line and has an entry in --help.
#   help.sh KROVANE-INSPECT
set -u
inspect=$1
here=$(cd "$(dirname "$0")" && pwd)
table=$here/../../src/inspect/main.cpp
failed=0

help=$("$inspect" --help | tr -d '\r')
usage=$("$inspect" 2>&1 | tr -d '\r')
[ -n "$help" ] && [ -n "$usage" ] || { echo "FAIL: no help or no usage"; exit 1; }
for what in help usage; do
  wide=$(awk 'length($0) > 80 { print length($0) ": " $0 }' <<< "${!what}")
  [ -z "$wide" ] || { echo "FAIL: $what lines wider than 80 columns:"; echo "$wide"; failed=1; }
done

modes=$(sed -n 's/^ *{\.option = "\([^"]*\)",.*/\1/p' "$table")
grep -q -- '^--' <<< "$modes" ||
  { echo "FAIL: no mode read from $table"; exit 1; }
for mode in $modes; do
  grep -qE -- "(krovane-inspect |\[)$mode( |\]|$)" <<< "$usage" ||
    { echo "FAIL: the usage does not show $mode"; failed=1; }
  grep -q -- "^  $mode " <<< "$help" || { echo "FAIL: --help has no entry for $mode"; failed=1; }
  # Selected by its option: whatever it then finds wrong, it is no unknown option.
  "$inspect" "$mode" 2>&1 | grep -q "unknown option '$mode'" &&
    { echo "FAIL: $mode is not dispatched"; failed=1; }
done
exit $failed
