#!/usr/bin/env bash
# The report command on every example: the verdict line and status are those of
# amberlode, the JSON follows doc/report-schema.json, and every picture renders with a
# real SVG renderer. Its manual page is lint-clean, the committed picture in doc/ is what
# the command draws, and the install tree holds the command and its page.
# Runs from the repository root after build/release has been built.
set -euo pipefail
cd "$(dirname "$0")/../.."

bin=build/release/amberlode-report
page=doc/amberlode-report.1
schema=doc/report-schema.json
manifest=examples/expected.tsv
[ -x "$bin" ] || { echo "no release build at $bin" >&2; exit 1; }

# rsvg-convert renders the pictures; Debian's python3 with jsonschema checks the JSON;
# mandoc and groff lint the page.
. .ci/packages.sh
ensure_packages librsvg2-bin python3 python3-jsonschema mandoc man-db groff-base
. .ci/lib.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

echo "-- manual page"
lint_man_page "$page" AMBERLODE-REPORT

echo "-- examples"
checked=0
while IFS=$'\t' read -r file status line; do
  case $file in '#'* | '') continue ;; esac
  name=$(echo "$file" | tr '/' '_')
  got=0
  "$bin" --svg "$tmp/$name.svg" "$file" >"$tmp/text" 2>"$tmp/err" || got=$?
  [ "$got" = "$status" ] || fail "$bin $file: status $got, expected $status"
  if [ -s "$tmp/err" ]; then
    # A file that cannot be read fails as amberlode fails, with nothing to report.
    [ "$(cat "$tmp/err")" = "$line" ] || fail "$bin $file: stderr $(cat "$tmp/err")"
    continue
  fi
  [ "$(head -n 1 "$tmp/text")" = "$line" ] || fail "$bin $file: first line $(head -n 1 "$tmp/text")"
  rsvg-convert -o "$tmp/$name.png" "$tmp/$name.svg" || fail "rsvg-convert cannot render the picture of $file"
  "$bin" --json "$file" >"$tmp/$name.json" || true
  /usr/bin/python3 - "$schema" "$tmp/$name.json" "$line" <<'PY' || fail "the JSON of $file"
import json, sys
import jsonschema
schema, report = (json.load(open(p)) for p in sys.argv[1:3])
jsonschema.validate(report, schema)
assert report["line"] == sys.argv[3] + "\n", report["line"]
PY
  checked=$((checked + 1))
done <"$manifest"
echo "$checked examples reported"

echo "-- pictures of each layout"
# A grid with holes everywhere, a prime-power grid with one ringed hole, a 3^8 grid of
# even bins, and a line of more classes than it draws: each renders.
python3 - "$tmp" <<'PY'
import sys
out = sys.argv[1]
families = {
    "grid": "13 6 2 0 3 0 5 0 7 0 11 0 13 0",
    "power": "%d 20 " % 2**20 + " ".join("%d %d" % (2**i, 2**(i - 1)) for i in range(1, 21)),
    "three": "6561 3 3 0 9 1 6561 2",
    "rows": "2 301 2 0" + " 2 1" * 300,
}
for name, text in families.items():
    open("%s/layout-%s.txt" % (out, name), "w").write(text + "\n")
PY
for f in "$tmp"/layout-*.txt; do
  "$bin" --svg "${f%.txt}.svg" "$f" >/dev/null || true
  rsvg-convert -o "${f%.txt}.png" "${f%.txt}.svg" || fail "rsvg-convert cannot render the picture of $(basename "$f")"
done
for f in doc/*.svg; do
  rsvg-convert -o "$tmp/doc.png" "$f" || fail "rsvg-convert cannot render $f"
done

echo "-- the picture in doc/"
"$bin" --svg "$tmp/sierpinski.svg" examples/sierpinski-64.txt >/dev/null || true
cmp -s "$tmp/sierpinski.svg" doc/report-sierpinski-64.svg ||
  fail "doc/report-sierpinski-64.svg is not what the command draws"

echo "-- install tree"
cmake --install build/release --prefix "$tmp/prefix" >/dev/null
[ -x "$tmp/prefix/bin/amberlode-report" ] || fail "install tree lacks bin/amberlode-report"
cmp -s "$page" "$tmp/prefix/share/man/man1/amberlode-report.1" ||
  fail "install tree lacks share/man/man1/amberlode-report.1"
cmp -s "$schema" "$tmp/prefix/share/doc/amberlode/report-schema.json" ||
  fail "install tree lacks share/doc/amberlode/report-schema.json"

if [ "$failures" -gt 0 ]; then
  echo "$failures report checks failed" >&2
  exit 1
fi
echo "report checks passed"
