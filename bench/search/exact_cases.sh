#!/bin/sh
# Decides every case file of moduli given (default bench/search/exact/*.txt) with the exact
# search on one thread, one whole process each, and checks each refutation with the
# shipped checker. One line a case: the status (found, none, stopped), the search's wall
# time, the proof's size and the checker's wall time.
#   bench/search/exact_cases.sh SEARCH_BINARY TIME_LIMIT [CASE ...]
set -eu
search=$1
limit=$2
shift 2
here=$(dirname "$0")
verify="$here/../../tools/amberlode-verify-certificate"
[ $# -gt 0 ] || set -- "$here"/exact/*.txt
proof=$(mktemp)
trap 'rm -f "$proof"' EXIT
now() { date +%s.%N; }
printf '%-28s %-8s %9s %10s %9s\n' case status search proof check
for case in "$@"; do
  start=$(now)
  status=0
  # shellcheck disable=SC2046 # the moduli are the file's words
  "$search" --method exact --quiet --time-limit "$limit" --proof "$proof" \
    $(cat "$case") >/dev/null 2>&1 || status=$?
  end=$(now)
  size=- check=-
  case $status in
    0) verdict=found ;;
    1) verdict=none
       size=$(wc -c <"$proof")
       cstart=$(now)
       ok=ok
       python3 "$verify" "$proof" >/dev/null || ok=REFUSED
       check="$(printf '%.3f' "$(echo "$(now) - $cstart" | bc)")s"
       [ "$ok" = ok ] || check=REFUSED
       ;;
    4) verdict=stopped ;;
    *) verdict="status-$status" ;;
  esac
  printf '%-28s %-8s %8.3fs %10s %9s\n' "$(basename "$case" .txt)" "$verdict" \
    "$(echo "$end - $start" | bc)" "$size" "$check"
done
