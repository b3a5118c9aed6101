#!/bin/sh
# The median whole-process wall time (farm-bench, 5 runs) of the exact search on each case
# file given, and of the shipped checker on its refutation, with the proof's size.
#   bench/search/exact_medians.sh SEARCH_BINARY CASE ...
set -eu
search=$1
shift
here=$(dirname "$0")
verify="$here/../../tools/amberlode-verify-certificate"
proof=$(mktemp)
trap 'rm -f "$proof"' EXIT
median() { awk '$1 == "A" && $2 == "wall" { print $5 }'; }
printf '%-24s %8s %10s %9s\n' case search proof check
for case in "$@"; do
  # shellcheck disable=SC2046 # the moduli are the file's words
  wall=$(farm-bench -n 5 --timeout 600 -- "$search" --method exact --quiet --proof "$proof" \
    $(cat "$case") 2>&1 | median)
  status=0
  # shellcheck disable=SC2046
  "$search" --method exact --quiet --proof "$proof" $(cat "$case") >/dev/null || status=$?
  if [ "$status" = 1 ]; then
    size=$(wc -c <"$proof")
    check=$(farm-bench -n 5 --timeout 600 -- python3 "$verify" "$proof" 2>&1 | median)
    python3 "$verify" "$proof" >/dev/null || check=REFUSED
  else
    size="status-$status" check=-
  fi
  printf '%-24s %7ss %10s %8ss\n' "$(basename "$case" .txt)" "$wall" "$size" "$check"
done
