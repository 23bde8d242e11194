#!/usr/bin/env bash
# The Windows zip as a user gets it: made by CPack, unpacked, holding both
# programs, README.md, LICENSE and the examples and nothing else (a page
# left in examples/ stays out); krovane.exe run in its examples folder gives
# the README's example report (with '\' and CR LF).
#   windows_zip.sh BUILD_DIR SOURCE_DIR EMULATOR
set -eu
build=$1
source=$2
emulator=$3
page=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/package" > /dev/null
zip=$(ls "$work"/package/krovane-*-windows-x64.zip)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/unpacked/krovane-*-windows-x64)
expected=$(printf '%s\n' krovane.exe krovane-inspect.exe README.md LICENSE examples/new-levels.hsb \
  examples/variants.hsb examples/Collections/classic/starter.hsb \
  examples/Collections/extra/tricky.hsb $([ -n "$page" ] && [ -f "$page" ] && echo krovane.html) |
  sort)
found=$(cd "$top" && find . -type f | sed 's#^\./##' | sort)
[ "$found" = "$expected" ] || {
  echo "$(basename "$zip") holds:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$found")
  exit 1
}
if [ -n "$page" ] && [ -f "$page" ]; then
  cmp "$page" "$top/krovane.html"
fi
# The report between the example's code fences.
awk '/^### Example/ { inside = 1 } inside && /^```/ { if (fence++) exit; next } fence == 1' \
  "$source/README.md" | sed 's#/#\\#g; s/$/\r/' > "$work/expected.out"
[ -s "$work/expected.out" ] || { echo "no example report in README.md"; exit 1; }
cd "$top/examples"
"$emulator" "$top/krovane.exe" new-levels.hsb > "$work/actual.out"
diff -u "$work/expected.out" "$work/actual.out"
