#!/usr/bin/env bash
# krovane --help fits a terminal of 80 columns: every line of the usage, line
# ends aside, is at most 80 characters long (the e2e case help-alone holds
# the text itself).
#   help_width.sh KROVANE
set -u
help=$("$1" --help) || { echo "FAIL: krovane --help exited with status $?"; exit 1; }
[ -n "$help" ] || { echo "FAIL: krovane --help printed nothing"; exit 1; }
long=$(printf '%s\n' "$help" | tr -d '\r' | LC_ALL=C.UTF-8 awk 'length($0) > 80 { print length($0) ": " $0 }')
[ -z "$long" ] || { echo "FAIL: lines of krovane --help wider than 80 columns:"; echo "$long"; exit 1; }
