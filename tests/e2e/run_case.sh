#!/usr/bin/env bash
# Runs one end-to-end case of krovane and compares its standard output,
# standard error and exit status with the case's expected files.
#
# A case folder holds:
#   tree/            the working directory of the run (Collections and checks)
#   args             one argument per line (absent: no arguments)
#   setup.sh         optional, run inside the working directory first
#   stdout-to        optional, a path that receives standard output instead
#   expected.out     expected standard output (unless stdout-to is given)
#   expected.err     expected standard error
#   expected.status  expected exit status (absent: 0)
# Set UPDATE=1 to write the actual results as the expected ones.
set -u
tool=$1
case_dir=$2

work=$(mktemp -d)
results=$(mktemp -d)
trap 'rm -rf "$work" "$results"' EXIT

if [ -d "$case_dir/tree" ]; then cp -a "$case_dir/tree/." "$work/"; fi
cd "$work" || exit 2
if [ -f "$case_dir/setup.sh" ]; then bash "$case_dir/setup.sh" || exit 2; fi

args=()
if [ -f "$case_dir/args" ]; then mapfile -t args < "$case_dir/args"; fi
out="$results/out"
if [ -f "$case_dir/stdout-to" ]; then out=$(cat "$case_dir/stdout-to"); fi

timeout 120 "$tool" "${args[@]}" > "$out" 2> "$results/err"
echo $? > "$results/status"
[ -f "$case_dir/expected.status" ] || echo 0 > "$results/expected.status"

if [ "${UPDATE:-0}" = 1 ]; then
  [ -f "$case_dir/stdout-to" ] || cp "$results/out" "$case_dir/expected.out"
  cp "$results/err" "$case_dir/expected.err"
  if [ "$(cat "$results/status")" != 0 ]; then cp "$results/status" "$case_dir/expected.status"; fi
  exit 0
fi

failed=0
if [ ! -f "$case_dir/stdout-to" ]; then
  diff -u "$case_dir/expected.out" "$results/out" || failed=1
fi
diff -u "$case_dir/expected.err" "$results/err" || failed=1
expected_status=$(cat "$case_dir/expected.status" 2>/dev/null || echo 0)
if [ "$(cat "$results/status")" != "$expected_status" ]; then
  echo "exit status $(cat "$results/status"), expected $expected_status"
  failed=1
fi
exit $failed
