#!/usr/bin/env bash
# The Coq figures of bench/README.md: the library's compile time, then coqc on every
# exported proof in DIR (certificate_bench writes them with AMBERLODE_COQ_DIR=DIR), each
# a whole process timed by farm-bench (median of RUNS), as a Markdown table: the proof,
# the verdict its theorem states, its size, the median wall time and peak memory of coqc.
#   bench/coq_figures.sh DIR [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
runs=${2:-3}
lib=$(mktemp -d)
trap 'rm -rf "$lib"' EXIT
cp coq/_CoqProject coq/*.v "$lib"

# "wall median" and "peak median" of one farm-bench report on standard input.
medians() { awk '$1 == "A" && $2 == "wall" { w = $5 } $1 == "A" && $2 == "peak" { p = $5 }
                 END { printf "%s s | %s MiB", w, p }'; }

files=$(grep '\.v$' coq/_CoqProject | tr '\n' ' ')
echo "library ($files): $(farm-bench -n "$runs" -- sh -c "cd $lib && for v in $files; do
  coqc -Q . Amberlode \$v || exit 1; done" | medians)"
echo
echo "| proof | verdict | bytes | coqc | peak |"
echo "|---|---|---:|---:|---:|"
for v in "$dir"/*.v; do
  verdict=$(sed -n 's/^Theorem verdict : \([a-z]*\) .*/\1/p' "$v")
  figures=$(farm-bench -n "$runs" --timeout 600 -- coqc -Q "$lib" Amberlode "$v" | medians)
  echo "| $(basename "$v" .v) | $verdict | $(wc -c <"$v") | $figures |"
done
