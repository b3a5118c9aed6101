#!/usr/bin/env bash
# Formatting and lint: every tracked C++ file is exactly as clang-format (the project's
# .clang-format) writes it, and clang-tidy (the project's .clang-tidy) finds nothing in the
# sources of the folders below or in the headers they include from there and from include/.
# Uses the compilation database of build/lint, configured (not built) with the benchmarks
# and the Python module, so that every folder's sources have their compile commands.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The folders whose sources clang-tidy checks. tests/install holds the consumers built
# against an install tree, outside this build, with definitions of their own.
tidy_scope=(src tests fuzz bench python examples)
tidy_skip=(':!tests/install')

. .ci/packages.sh
ensure_packages clang-format clang-tidy cmake ninja-build g++ libgtest-dev libbenchmark-dev \
  python3-dev pybind11-dev

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

echo "-- clang-format"
git ls-files -z '*.h' '*.cc' '*.cpp' >"$tmp/format-files"
if ! xargs -0 clang-format --dry-run --Werror <"$tmp/format-files" >"$tmp/format.txt" 2>&1; then
  cat "$tmp/format.txt"
  echo "FAILED: clang-format would change the files above (run clang-format -i on them)" >&2
  failed=1
fi
echo "$(tr -cd '\0' <"$tmp/format-files" | wc -c) files checked"

echo "-- layering"
# The table of what each folder of src/ may include is .ci/layering.sh's own.
.ci/layering.sh || failed=1
# The public headers: below src/lib a layer may include the shared types (and the version
# macros they include) only; the checks, the report and the umbrella header belong to
# src/lib and the layers above it.
public_only=(base candidate verify search)
if git grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<amberlode/' -- \
  "${public_only[@]/#/src/}" | grep -vE '#[[:space:]]*include[[:space:]]*<amberlode/(types|version)\.h>' \
  >"$tmp/public.txt"; then
  cat "$tmp/public.txt"
  echo "FAILED: a layer below src/lib includes a public header other than amberlode/types.h" >&2
  failed=1
fi

echo "-- clang-tidy"
cmake -S . -B build/lint -G Ninja -DAMBERLODE_BENCH=ON -DAMBERLODE_PYTHON=ON \
  -DPython_EXECUTABLE=/usr/bin/python3 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$tmp/configure.txt" 2>&1 ||
  { cat "$tmp/configure.txt"; exit 1; }
# The generated headers are written at configure time; a build is not needed.
git ls-files -z "${tidy_scope[@]/%//*.cc}" "${tidy_scope[@]/%//*.cpp}" "${tidy_skip[@]}" >"$tmp/tidy-files"
headers="^$PWD/($(IFS='|'; echo "${tidy_scope[*]}")|include)/"
# clang-tidy 14 reads a configuration it cannot parse as none at all and exits 0 all the
# same, and it exits 0 on findings: only its output tells, so any "warning:" or "error:"
# line fails. A configuration that parses but names no check it knows is caught here.
clang-tidy --list-checks src/lib/check.cc 2>&1 | grep -q 'readability-identifier-naming' ||
  { echo "FAILED: .clang-tidy enables none of the project's checks" >&2; failed=1; }
xargs -0 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -n 4 clang-tidy -p build/lint --quiet --header-filter="$headers" \
  <"$tmp/tidy-files" >"$tmp/tidy.txt" 2>&1 || true
if grep -qE '(warning|error):' "$tmp/tidy.txt"; then
  grep -v ' warnings\? generated\.$' "$tmp/tidy.txt"
  echo "FAILED: clang-tidy findings above" >&2
  failed=1
fi
echo "$(tr -cd '\0' <"$tmp/tidy-files" | wc -c) files checked"
exit "$failed"
