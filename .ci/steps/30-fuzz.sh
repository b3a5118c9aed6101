#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets (the fuzz preset, clang) and runs each one for a
# bounded time, side by side, from a scratch copy of its seed corpus, so that nothing is
# written into the repository. Any finding (crash, broken property, sanitizer report,
# leak, timeout, out-of-memory) fails the step and shows the reproducer.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${AMBERLODE_FUZZ_SECONDS:-60}"
targets=(number_fuzz token_fuzz candidate_fuzz report_fuzz sweep_fuzz count_fuzz state_fuzz
  search_args_fuzz)

. .ci/packages.sh
ensure_packages clang libclang-rt-14-dev

cmake --preset fuzz
cmake --build --preset fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  echo "fuzzing $t for ${seconds}s"
  "build/fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -dict=fuzz/candidate.dict -print_final_stats=1 \
    -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "$t: no finding; $(grep -E '^#[0-9]+.*DONE' "$work/$t/log" | tail -1)"
    continue
  fi
  failed=1
  echo "$t: FINDING (status $status)"
  tail -n 60 "$work/$t/log"
  for f in "$work/$t/findings"/*; do
    [ -e "$f" ] || continue
    echo "reproducer $(basename "$f"), base64: $(base64 -w0 "$f")"
  done
done
exit "$failed"
