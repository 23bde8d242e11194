#!/usr/bin/env bash
# krovane-inspect on the example check file: one line per level, in the
# documented field order, compared with the expected lines.
set -eu
inspect=$1
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../examples"
"$inspect" new-levels.hsb Collections/classic/starter.hsb | diff -u "$here/listing_examples.expected" -
