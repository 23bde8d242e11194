#!/usr/bin/env bash
# krovane-inspect on the example check file: one line per level, in the
# documented field order, compared with the expected lines. On Windows every
# line ends in CR LF and is otherwise the same.
set -eu
inspect=$1
platform=${2:-posix}
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../examples"
expected=$(cat "$here/listing_examples.expected")
if [ "$platform" = windows ]; then
  expected=$(sed 's/$/\r/' "$here/listing_examples.expected")
fi
diff -u <(printf '%s\n' "$expected") <("$inspect" new-levels.hsb Collections/classic/starter.hsb)
