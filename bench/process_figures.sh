#!/usr/bin/env bash
# Whole-process CPU time and peak RSS of the command on the benchmark candidates, side by
# side with another build of the command (for example the one before a change) and with a
# static C program that only writes one line, in one interleaved run (process_cpu.py).
#   bench/process_figures.sh OTHER_BINARY [RUNS]
# (after: cmake --workflow --preset release; cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "$0")/.."
other=$(realpath "$1")
runs=${2:-300}
binary=$(realpath build/release/amberlode)
[ -x "$binary" ] || { echo "build the release preset first" >&2; exit 1; }
mkdir -p build/candidates
build/bench/bench/write_candidates build/candidates >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/one_line.c" <<'C'
#include <string.h>
#include <unistd.h>
int main(void) {
  static const char line[] = "PASS: 5 canonical classes have distinct moduli <= 12, cover all residues modulo 12, and every class is essential\n";
  return write(1, line, strlen(line)) < 0;
}
C
cc -O2 -static -o "$tmp/one_line" "$tmp/one_line.c"
cd build/candidates
args=("one-line=$tmp/one_line")
for f in worst late-fail early-fail big-pass tiny adv-big-pass-last adv-big-pass-middle \
         adv-primes adv-even adv-wide adv-shifted; do
  args+=("other:$f=$other $f.txt" "this:$f=$binary $f.txt")
done
python3 ../../bench/process_cpu.py --runs "$runs" "${args[@]}"
