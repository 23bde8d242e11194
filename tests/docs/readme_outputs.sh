#!/usr/bin/env bash
# The outputs that README.md shows are what the programs print: every sh
# block that a text block follows (with only blank lines between) is run,
# with the built programs first on the search path, in a scratch folder
# holding a copy of examples/, and its standard output must be that text;
# and the report under the heading "### Example" is what krovane prints in
# examples/ for new-levels.hsb.
#   readme_outputs.sh README.md BIN_DIR EXAMPLES_DIR
set -u
readme=$1
bin=$(cd "$2" && pwd)
examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$examples" "$work/examples"
# Each pair as two files: pair-N.sh and pair-N.txt.
awk -v dir="$work" '
  /^```/ {
    if (!inside) {
      kind = substr($0, 4); inside = 1; body = ""
      if (kind == "text" && lastKind == "sh" && onlyBlank) {
        pairs++; printf "%s", lastBody > (dir "/pair-" pairs ".sh"); close(dir "/pair-" pairs ".sh")
        collect = 1
      } else collect = 0
    } else {
      inside = 0
      if (collect) { printf "%s", body > (dir "/pair-" pairs ".txt"); close(dir "/pair-" pairs ".txt") }
      lastKind = kind; lastBody = body; onlyBlank = 1
    }
    next
  }
  inside { body = body $0 "\n"; next }
  $0 != "" { onlyBlank = 0 }
' "$readme"
failed=0
found=0
for script in "$work"/pair-*.sh; do
  [ -e "$script" ] || continue
  found=1
  if ! (cd "$work" && PATH="$bin:$PATH" bash "$script" 2> /dev/null) | diff -u "${script%.sh}.txt" - > "$work/diff"; then
    echo "FAIL: README.md shows another output than this prints:"
    cat "$script"
    cat "$work/diff"
    failed=1
  fi
done
awk '/^### Example/ { inside = 1 } inside && /^```/ { if (fence++) exit; next } fence == 1' \
  "$readme" > "$work/example.txt"
if ! [ -s "$work/example.txt" ]; then
  echo "FAIL: no example report under ### Example"
  failed=1
elif ! (cd "$work/examples" && "$bin/krovane" new-levels.hsb 2> /dev/null) |
  diff -u "$work/example.txt" - > "$work/diff"; then
  echo "FAIL: the example report of README.md is not what krovane prints:"
  cat "$work/diff"
  failed=1
fi
# A README whose commands lost their outputs would pass with nothing run.
[ "$found" = 1 ] || { echo "FAIL: no command of README.md is followed by its output"; exit 1; }
exit $failed
