#!/usr/bin/env bash
# The layering of src/: the table below says, for each folder, which folders its files may
# include with #include "...". A row may also name one file of a folder (without its
# extension) when that file sits above the rest of its folder: the sweep's entry point
# above the block and split methods it chooses between, the admitted family (read and
# decided) above every part of verify. An include of that file then counts as an include
# of its row, not of its folder. An entry "F/..." allows F and every folder below it, and
# a row's files may always include each other. Every folder of src/ needs a row, and the
# rows may not form a circle; two rows side by side (the commands) simply do not name
# each other.
#
# Usage: .ci/layering.sh [ROOT [TABLE]]   checks ROOT/src (the repository's by default)
# against the table below, or against the rows of the file TABLE (for the lint's own tests)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
table_file=${2:-}
cd "$root"

read -r -d '' table <<'TABLE' || true
# row                  may include
base
candidate              base
verify                 base
verify/split           verify base
verify/sweep           verify base
verify/sweep/block     verify/sweep verify base
verify/sweep/split     verify/split verify/sweep verify base
verify/sweep/sweep     verify/sweep/block verify/sweep/split verify/split verify/sweep verify base
verify/count           verify/split verify base
verify/certificate     verify/split verify base
verify/coq             verify/certificate verify/split verify base
verify/checked_family  verify/... candidate base
search                 verify/... candidate base
search/exact           search verify/... candidate base
search/local           search/exact search verify/... candidate base
search/minimize        search verify/... candidate base
lib                    search/... verify/... candidate base
process                lib search/... verify/... candidate base
check                  process lib search/... verify/... candidate base
report                 process lib search/... verify/... candidate base
find                   process lib search/... verify/... candidate base
TABLE
[ -z "$table_file" ] || table=$(cat "$table_file")

files=$(find src -type f \( -name '*.h' -o -name '*.cc' \) | LC_ALL=C sort)
[ -n "$files" ] || { echo "FAILED: no sources under $root/src" >&2; exit 1; }

# shellcheck disable=SC2086 # one argument per file; the paths have no spaces
printf '%s\n' "$table" | awk '
  # The table, then the sources.
  FILENAME == "-" {
    if ($0 ~ /^[[:space:]]*(#|$)/) next
    row[$1] = 1
    for (i = 2; i <= NF; ++i) allowed[$1, i - 1] = $i
    allowed_count[$1] = NF - 1
    next
  }
  FNR == 1 {
    path = FILENAME; sub(/^src\//, "", path)
    stem = path; sub(/\.[^.\/]*$/, "", stem)
    folder = path; if (!sub(/\/[^\/]*$/, "", folder)) folder = ""
    key = (stem in row) ? stem : folder
    if (!(key in row)) {
      if (!(folder in unplaced)) {
        printf "src/%s: the folder src/%s has no row in the layering table\n", path, folder
        unplaced[folder] = 1
        failed = 1
      }
      nextfile
    }
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    tstem = target; sub(/\.[^.\/]*$/, "", tstem)
    tdir = target; if (!sub(/\/[^\/]*$/, "", tdir)) tdir = ""
    tnode = (tstem in row) ? tstem : tdir
    ok = tnode == key
    for (i = 1; i <= allowed_count[key] && !ok; ++i) {
      e = allowed[key, i]
      if (e == tnode) ok = 1
      else if (e ~ /\/\.\.\.$/) {
        base = substr(e, 1, length(e) - 4)
        if (tdir == base || index(tdir, base "/") == 1) ok = 1
      }
    }
    if (!ok) {
      printf "src/%s:%d: %s\n", path, FNR, $0
      printf "  src/%s may not include %s\n", key, tnode == "" ? target : tnode
      failed = 1
    }
  }
  END { exit failed }
' - $files && status=0 || status=$?
[ "$status" -eq 0 ] || echo "FAILED: an include the layering table does not allow (.ci/layering.sh)" >&2

# The rows themselves: an edge from each row to every other row it names (an entry "F/..."
# names F and the rows below it); tsort finds any circle.
edges=$(printf '%s\n' "$table" | awk '
  $0 ~ /^[[:space:]]*(#|$)/ { next }
  { n = split($0, f); rows[$1] = 1; line[$1] = $0 }
  END {
    for (r in line) {
      n = split(line[r], f)
      for (i = 2; i <= n; ++i) {
        e = f[i]
        if (e ~ /\/\.\.\.$/) {
          b = substr(e, 1, length(e) - 4)
          for (s in rows) if (s != r && (s == b || index(s, b "/") == 1)) print r, s
        } else if (e != r && (e in rows)) print r, e
      }
    }
  }')
if ! printf '%s\n' "$edges" | tsort >/dev/null 2>"${TMPDIR:-/tmp}/layering-loop.$$"; then
  sed 's/^tsort: \(-: \)\{0,1\}/  /' "${TMPDIR:-/tmp}/layering-loop.$$"
  echo "FAILED: the layering table has a circle (.ci/layering.sh)" >&2
  status=1
fi
rm -f "${TMPDIR:-/tmp}/layering-loop.$$"
exit "$status"
