#!/usr/bin/env bash
# Hostile inputs, one case per call: `hostile.sh CASE KROVANE MAKE_BYTES
# [PLATFORM]`. Each case builds its files in a scratch directory, runs krovane
# there and checks the report (whole, or the lines that matter), the exit
# status and, for the huge inputs, the peak memory of the process. On Windows
# paths are joined with '\' and lines end in CR LF.
set -euo pipefail
case_name=$1
krovane=$2
make_bytes=$3
platform=${4:-posix}
sep=/
[ "$platform" = windows ] && sep='\'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# Runs krovane with the given arguments; stdout to out.txt, stderr to
# err.txt, peak resident memory in kilobytes to peak.txt.
run() {
  local status=0
  /usr/bin/time -f '%M' -o peak.txt "$krovane" "$@" > out.txt 2> err.txt || status=$?
  # Under wine a program now and then fails before it starts (no banner on
  # standard output): that launch, not the tool, is tried once more.
  if [ "$platform" = windows ] && [ "$status" -ne 0 ] && [ ! -s out.txt ]; then
    echo "wine did not start the program (status $status):"
    cat err.txt
    status=0
    /usr/bin/time -f '%M' -o peak.txt "$krovane" "$@" > out.txt 2> err.txt || status=$?
  fi
  # time appends its own note on a non-zero status; the last line is the figure.
  [ "$status" -eq 0 ] || { cat err.txt; fail "exit status $status"; }
  if [ "$platform" = windows ]; then
    # Every line ends in CR LF; the checks below read them without the CR.
    if grep -q $'[^\r]$' out.txt || grep -q $'^$' out.txt; then fail "a line without CR LF"; fi
    sed -i 's/\r$//' out.txt err.txt
  fi
}

expect_line() { grep -qxF -- "$1" out.txt || { cat out.txt | head -40; fail "missing line: $1"; }; }
expect_peak_below_mb() {
  local kb
  # Under wine the figure is the emulator's too; the limits are the tool's.
  [ "$platform" = windows ] && return 0
  kb=$(tail -n 1 peak.txt)
  echo "peak memory: $((kb / 1024)) MB"
  [ "$kb" -lt $(($1 * 1024)) ] || fail "peak memory $kb KB, limit $1 MB"
}

level() { printf ' # # # #\n# @ $ . #\n # # # #\n'; }

case $case_name in
  huge-line)
    # One 200 MB line without a line end: a level row far over every limit.
    mkdir Collections
    head -c 209715200 /dev/zero | tr '\0' '#' > Collections/line.hsb
    level > Collections/ok.hsb
    run
    expect_line "Reading Collections${sep}line.hsb (1 levels)"
    expect_line "Invalid level 1 (too large) lines 1 - 1"
    expect_line "Reading Collections${sep}ok.hsb (1 levels)"
    expect_line "Total number of levels: 1"
    expect_peak_below_mb 150
    ;;
  huge-rows)
    # 200 MB of wall rows: one level of 10,485,760 rows.
    mkdir Collections
    { yes '# # # # # # # # # #' || true; } | head -c 209715200 > Collections/rows.hsb
    run
    expect_line "Reading Collections${sep}rows.hsb (1 levels)"
    expect_line "Invalid level 1 (too large) lines 1 - 10485760"
    expect_line "Total number of levels: 0"
    expect_peak_below_mb 150
    ;;
  binary-files)
    # Random bytes, NUL bytes and a PNG among real collections; the real
    # levels are still read and found.
    mkdir Collections
    level > Collections/a.hsb
    "$make_bytes" random 65536 1 > Collections/b.bin
    "$make_bytes" png 65536 2 > Collections/c.png
    head -c 65536 /dev/zero > Collections/d.nul
    printf ' # # # #\n# . $ @ #\n # # # #\n' > Collections/e.hsb
    "$make_bytes" random 4096 3 > check.bin
    level >> check.bin
    run check.bin
    expect_line "Reading Collections${sep}a.hsb (1 levels)"
    expect_line "Reading Collections${sep}e.hsb (1 levels)"
    grep -qF "Reading Collections${sep}b.bin (" out.txt || fail "b.bin not read"
    grep -qF "Reading Collections${sep}c.png (" out.txt || fail "c.png not read"
    expect_line "Reading Collections${sep}d.nul (0 levels)"
    # The level after the junk matches both real ones; e.hsb is read later.
    grep -q ' from e.hsb$' out.txt || fail "no match against e.hsb"
    ;;
  size-limits)
    # Levels exactly at and one over the limit of 4096 rows and 4096 cells a row.
    mkdir Collections
    {
      for i in $(seq 4096); do echo '# @ #'; done
      echo
      for i in $(seq 4097); do echo '# @ #'; done
      echo
      printf ' #\n'; printf '# %.0s' $(seq 4095); printf '@\n'
      echo
      printf ' #\n'; printf '# %.0s' $(seq 4096); printf '@\n'
    } > Collections/limits.hsb
    run
    expect_line "Reading Collections${sep}limits.hsb (4 levels)"
    expect_line "Invalid level 2 (too large) lines 4098 - 8194"
    expect_line "Invalid level 4 (too large) lines 8199 - 8200"
    expect_line "Total number of levels: 2"
    ;;
  long-corridor)
    # A corridor of 4094 floor cells between two walls, 4096 cells in all,
    # checked with the player at its other end.
    mkdir Collections
    walls=$(printf ' #%.0s' $(seq 4096))
    floor=$(printf '  %.0s' $(seq 4093))
    printf '%s\n# @ %s#\n%s\n' "$walls" "$floor" "$walls" > Collections/corridor.hsb
    printf '%s\n#   %s@ #\n%s\n' "$walls" "${floor%  }" "$walls" > check.hsb
    run check.hsb
    expect_line "         1 (    1 -    3) =     1 (    1 -    3) from corridor.hsb"
    ;;
  deep-tree)
    # 200 nested directories.
    path=Collections
    for i in $(seq 200); do path=$path/d; done
    mkdir -p "$path"
    level > "$path/level.hsb"
    run
    if [ "$platform" = windows ]; then
      # Deeper than the platform's path limit: the walk reports the first
      # directory it cannot list and goes on; it neither crashes nor loops.
      grep -q '^No file (or directory) <Collections\\d\\' err.txt ||
        expect_line "Reading ${path//\//\\}\\level.hsb (1 levels)"
      expect_line "Total number of levels: $(grep -c '^Reading ' out.txt)"
    else
      expect_line "Reading $path/level.hsb (1 levels)"
      [ "$(grep -c '^Processing ' err.txt)" -eq 202 ] || fail "expected 202 Processing lines"
    fi
    ;;
  many-files)
    # 10,000 small files in one directory.
    mkdir -p Collections/many
    for i in $(seq -w 0 9999); do level > "Collections/many/f$i.hsb"; done
    run
    expect_line "Total number of levels: 10000"
    [ "$(grep -c '^Reading ' out.txt)" -eq 10000 ] || fail "expected 10000 files read"
    grep -m 1 '^Reading' out.txt | grep -qxF "Reading Collections${sep}many${sep}f0000.hsb (1 levels)" ||
      fail "files out of order"
    ;;
  many-lines)
    # Three million empty lines before a level: line numbers count on.
    { head -c 3000000 /dev/zero | tr '\0' '\n'; level; } > check.hsb
    run check.hsb
    expect_line "Reading check.hsb (1 levels)"
    expect_line "  ***    1 (3000001 -3000003) is unique"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
