#!/usr/bin/env bash
# Runs one end-to-end case of krovane and compares its standard output,
# standard error and exit status with the case's expected files:
#   run_case.sh KROVANE CASE_DIR [PLATFORM]
#
# A case folder holds:
#   tree/            the working directory of the run (Collections and checks)
#   args             one argument per line (absent: no arguments)
#   setup.sh         optional, run inside the working directory first
#   stdout-to        optional, a path that receives standard output instead
#   expected.out     expected standard output (unless stdout-to is given)
#   expected.err     expected standard error
#   expected.status  expected exit status (absent: 0)
#   platforms        optional, the platforms the case runs on (CMake reads it)
# On Windows the expected output is the POSIX one with every '/' turned into
# '\' and every line ending in CR LF, unless the case holds its own
# expected.windows.out or expected.windows.err (arguments typed with '/', or
# behaviour that differs).
# Set UPDATE=1 to write the actual results as the expected ones.
set -u
tool=$1
case_dir=$2
platform=${3:-posix}

results=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$work" "$results"' EXIT

# Sets expected_KIND to the file that holds the expected standard KIND.
pick_expected() {
  local kind=$1 file=$case_dir/expected.$1
  if [ "$platform" = windows ]; then
    if [ -f "$case_dir/expected.windows.$kind" ] || [ "${UPDATE:-0}" = 1 ]; then
      file=$case_dir/expected.windows.$kind
    elif [ -f "$file" ]; then
      sed 's#/#\\#g; s/$/\r/' "$file" > "$results/expected.$kind"
      file=$results/expected.$kind
    fi
  fi
  printf -v "expected_$kind" '%s' "$file"
}
pick_expected out
pick_expected err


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
  [ -f "$case_dir/stdout-to" ] || cp "$results/out" "$expected_out"
  cp "$results/err" "$expected_err"
  if [ "$(cat "$results/status")" != 0 ]; then cp "$results/status" "$case_dir/expected.status"; fi
  exit 0
fi

failed=0
if [ ! -f "$case_dir/stdout-to" ]; then
  diff -u "$expected_out" "$results/out" || failed=1
fi
diff -u "$expected_err" "$results/err" || failed=1
expected_status=$(cat "$case_dir/expected.status" 2>/dev/null || echo 0)
if [ "$(cat "$results/status")" != "$expected_status" ]; then
  echo "exit status $(cat "$results/status"), expected $expected_status"
  failed=1
fi
exit $failed
