#!/usr/bin/env bash
# Generates a small corpus and checks that krovane reports exactly what the
# one-by-one insertion of the reference levels reports, with and without -*.
set -eu
make_corpus=$1
krovane=$2
straight=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_corpus" "$work" 3000 7 600 5
cd "$work"
for options in "" "-*"; do
  "$krovane" $options check.hsb Collections > fast.out 2> fast.err
  "$straight" $options check.hsb Collections > straight.out 2> straight.err
  diff -u straight.out fast.out
  diff -u straight.err fast.err
  grep -q ' from ' fast.out
done
