#!/usr/bin/env bash
# Performance-collapse guard: the release command must decide each heavy benchmark
# candidate (WORST, LATE-FAIL, BIG-PASS) within a CPU-time bound far below what the literal
# method needs for them (minutes to hours each; see bench/README.md). The fast sweep takes
# milliseconds, so the bound is coarse and safe on a slow or shared machine: it catches a
# collapse (a family sent to the literal sweep), not a slowdown. A benchmark run, not a
# timed test: the figures are printed for the record.
# Runs from the repository root after build/release has been built.
set -euo pipefail
cd "$(dirname "$0")/../.."

bin=build/release/amberlode
[ -x "$bin" ] || { echo "no release build at $bin" >&2; exit 1; }
bound="${AMBERLODE_PERF_CPU_SECONDS:-2}"

. .ci/packages.sh
. .ci/lib.sh
ensure_packages cmake ninja-build g++ libbenchmark-dev

echo "-- building the benchmark candidates"
cmake --preset bench >/dev/null
cmake --build --preset bench --target write_candidates >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build/bench/bench/write_candidates "$tmp"

failures=0
# name, expected status, start of the expected verdict line
while read -r name status verdict; do
  file="$tmp/$name.txt"
  got=0
  # A CPU-time limit ends the run by SIGXCPU once the bound is spent.
  TIMEFORMAT='%R %U %S'
  { time { (ulimit -t "$bound" && exec "$bin" "$file") >"$tmp/out" 2>&1 || got=$?; }; } \
    2>"$tmp/time"
  line=$(head -c 200 "$tmp/out")
  # The last line is the time; the shell may note a killed run above it.
  read -r real user sys < <(tail -n 1 "$tmp/time")
  echo "$name: status $got, ${real} s wall, ${user} s user, ${sys} s system: ${line:0:72}..."
  if [ "$got" != "$status" ] || [ "${line#"$verdict"}" = "$line" ]; then
    fail "$name: expected status $status and a line starting '$verdict'" \
      "within ${bound} s of CPU (status 137 or 152: the bound was spent)"
  fi
done <<'LIST'
worst 1 FAIL: not minimal: removing class 0 (mod 5)
late-fail 1 FAIL: not a covering system: residue 99459359 modulo the common period 99459360
big-pass 0 PASS: 171 canonical classes
LIST

if [ "$failures" -gt 0 ]; then
  echo "$failures heavy candidates were not decided within ${bound} s of CPU each" >&2
  exit 1
fi
echo "every heavy candidate was decided within ${bound} s of CPU"
