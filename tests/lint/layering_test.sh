#!/usr/bin/env bash
# The layering lint (.ci/layering.sh) on copies of src/ with one bad include planted in
# each: it must pass the tree as it is and fail each planted include with the exact lines
# that name it. Usage: layering_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
lint="$source_dir/.ci/layering.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME EXPECTED_STATUS EXPECTED_OUTPUT [TABLE]: runs the lint on $tmp/tree.
check() {
  local name=$1 want_status=$2 want=$3 status=0
  "$lint" "$tmp/tree" ${4:+"$4"} >"$tmp/out" 2>&1 || status=$?
  if [ "$status" -ne "$want_status" ] || [ "$(cat "$tmp/out")" != "$want" ]; then
    echo "FAIL: $name: status $status (want $want_status), output:"
    cat "$tmp/out"
    echo "-- wanted:"
    printf '%s\n' "$want"
    failures=$((failures + 1))
  fi
}

fresh() {
  rm -rf "$tmp/tree"
  mkdir "$tmp/tree"
  cp -r "$source_dir/src" "$tmp/tree/src"
}

# plant FILE LINE: adds an include line at the top of FILE (creating it if need be).
plant() {
  mkdir -p "$(dirname "$tmp/tree/src/$1")"
  { printf '%s\n' "$2"; cat "$tmp/tree/src/$1" 2>/dev/null || true; } >"$tmp/plant"
  mv "$tmp/plant" "$tmp/tree/src/$1"
}

bad_include() {
  printf '%s\n' "FAILED: an include the layering table does not allow (.ci/layering.sh)"
}

fresh
check "the tree as it is" 0 ""

# A command including another command, though both sit on the process layer.
fresh
plant report/main.cc '#include "find/options.h"'
check "one command including another" 1 "src/report/main.cc:1: #include \"find/options.h\"
  src/report may not include find
$(bad_include)"

fresh
plant base/arith.cc '#include "candidate/number.h"'
check "a folder including the one above it" 1 "src/base/arith.cc:1: #include \"candidate/number.h\"
  src/base may not include candidate
$(bad_include)"

# The core including the process layer.
fresh
plant lib/check.cc '#include "process/output.h"'
check "the library including the process layer" 1 "src/lib/check.cc:1: #include \"process/output.h\"
  src/lib may not include process
$(bad_include)"

# Inside verify: the sweep's entry point sits above its folder, and the two methods
# beside each other.
fresh
plant verify/sweep/class.h '#include "verify/sweep/sweep.h"'
check "a file of a folder including the file above it" 1 "src/verify/sweep/class.h:1: #include \"verify/sweep/sweep.h\"
  src/verify/sweep may not include verify/sweep/sweep
$(bad_include)"

fresh
plant verify/sweep/block/plan.cc '#include "verify/sweep/split/tree.h"'
check "one method including the other" 1 "src/verify/sweep/block/plan.cc:1: #include \"verify/sweep/split/tree.h\"
  src/verify/sweep/block may not include verify/sweep/split
$(bad_include)"

fresh
plant verify/admission.cc '#include "verify/count/counter.h"'
check "the top of verify including a folder inside it" 1 "src/verify/admission.cc:1: #include \"verify/count/counter.h\"
  src/verify may not include verify/count
$(bad_include)"

# An include written with spaces after the hash is still an include.
fresh
plant search/state.h '#  include "lib/check.h"'
check "the search including the library above it" 1 "src/search/state.h:1: #  include \"lib/check.h\"
  src/search may not include lib
$(bad_include)"

fresh
plant extra/thing.cc '#include "base/arith.h"'
check "a folder without a row" 1 "src/extra/thing.cc: the folder src/extra has no row in the layering table
$(bad_include)"

# The lint's own table with the library below verify as well as above it.
fresh
sed -n "/^read -r -d '' table <<'TABLE'/,/^TABLE\$/p" "$lint" | sed '1d; $d' |
  sed 's/^verify  *base$/verify lib base/' >"$tmp/circle"
grep -q '^verify lib base$' "$tmp/circle"
# tsort names the rows of each circle in an order of its own: the last line and the rows of
# the planted circle are what must show.
status=0
"$lint" "$tmp/tree" "$tmp/circle" >"$tmp/out" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -qx '  lib' "$tmp/out" || ! grep -qx '  verify' "$tmp/out" ||
  [ "$(tail -n 1 "$tmp/out")" != "FAILED: the layering table has a circle (.ci/layering.sh)" ]; then
  echo "FAIL: a table with a circle: status $status, output:"
  cat "$tmp/out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
