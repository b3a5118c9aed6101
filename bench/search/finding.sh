#!/usr/bin/env bash
# Whole-process times of amberlode-search on the finding cases: each case file holds the
# arguments of one search (the moduli, as --divisors L --least M); every case runs once
# per seed at each --jobs count, and the table gives the median wall time over the seeds,
# the slowest, and the status of every run (0 found, 4 stopped at the time limit).
#
# Usage: bench/search/finding.sh BINARY SEEDS TIME_LIMIT JOBS... -- CASE_FILE...
set -euo pipefail
binary=$1 seeds=$2 limit=$3
shift 3
jobs=()
while [ "$1" != "--" ]; do
  jobs+=("$1")
  shift
done
shift
printf '| case | --jobs | median | slowest | statuses |\n|---|---:|---:|---:|---|\n'
for file in "$@"; do
  read -r -a args <"$file"
  for j in "${jobs[@]}"; do
    times=() statuses=""
    for ((s = 1; s <= seeds; ++s)); do
      start=$(date +%s.%N)
      status=0
      "$binary" --quiet --jobs "$j" --seed "$s" --time-limit "$limit" "${args[@]}" \
        >/dev/null 2>&1 || status=$?
      end=$(date +%s.%N)
      times+=("$(echo "$end - $start" | bc)")
      statuses+="$status"
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    median=$(echo "$sorted" | sed -n "$(((seeds + 1) / 2))p")
    slowest=$(echo "$sorted" | tail -1)
    printf '| %s | %s | %.3f s | %.3f s | %s |\n' "$(basename "$file" .args)" "$j" \
      "$median" "$slowest" "$statuses"
  done
done
