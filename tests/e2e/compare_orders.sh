#!/usr/bin/env bash
# Generates small corpora and checks that krovane, threaded and with its
# fast indexes, reports exactly what krovane-oracle reports (one thread,
# every level inserted into a sorted index one by one), with and without -*:
# many library files, then one big check file that repeats itself.
set -eu
make_corpus=$1
krovane=$2
oracle=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_corpus" "$work" 3000 7 600 5
cd "$work"
for options in "" "-*"; do
  "$krovane" $options check.hsb Collections > fast.out 2> fast.err
  "$oracle" $options check.hsb Collections > oracle.out 2> oracle.err
  diff -u oracle.out fast.out
  diff -u oracle.err fast.err
  grep -q ' from ' fast.out
done

# One big check file whose levels repeat each other: the file's own index.
rm -rf "$work"/*
"$make_corpus" --big-check "$work" 20000 300 7
for options in "" "-*"; do
  "$krovane" $options check.hsb > fast.out 2> fast.err
  "$oracle" $options check.hsb > oracle.out 2> oracle.err
  diff -u oracle.out fast.out
  diff -u oracle.err fast.err
  tr -d '\r' < fast.out | grep -q ' \*\*\*$'
  grep -q ' from ' fast.out
done
