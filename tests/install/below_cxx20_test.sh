#!/bin/sh
# Every public header, included on its own by a consumer compiled below C++20, gives the
# one clear error and no other; so do two of them together.
#
#   below_cxx20_test.sh CXX INCLUDE_DIR GENERATED_INCLUDE_DIR
set -eu
cxx=$1
include=$2
generated=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
want='amberlode needs C++20 or later: compile with -std=c++20 (CMake'"'"'s amberlode targets ask for it)'
failures=0

# try NAME LINES...: compiles a consumer made of the include lines at -std=c++17.
try() {
  name=$1
  shift
  printf '%s\n' "$@" 'int main() { return 0; }' >"$tmp/consumer.cc"
  if "$cxx" -std=c++17 -fsyntax-only -I"$include" -I"$generated" "$tmp/consumer.cc" \
    >"$tmp/out" 2>&1; then
    echo "FAIL: $name: compiled below C++20"
    failures=$((failures + 1))
    return
  fi
  # The diagnostics themselves, "FILE:LINE:COLUMN: error: ...", not the source lines shown.
  errors=$(grep -cE '^[^ ]+:[0-9]+:[0-9]+: (fatal )?error: ' "$tmp/out" || true)
  if [ "$errors" -ne 1 ] || ! grep -qF "$want" "$tmp/out"; then
    echo "FAIL: $name: $errors error lines, not the one #error:"
    cat "$tmp/out"
    failures=$((failures + 1))
  fi
}

for header in "$include"/amberlode/*.h; do
  name=amberlode/$(basename "$header")
  try "$name" "#include <$name>"
done
try "two headers" "#include <amberlode/check.h>" "#include <amberlode/report.h>"

[ "$failures" -eq 0 ] || exit 1
echo "every public header gives the one error below C++20"
