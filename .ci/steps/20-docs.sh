#!/usr/bin/env bash
# The user-facing side of the release build: the manual page is lint-clean, every example
# candidate gets exactly its expected verdict, and the install tree holds what it should.
# (The Debian packages have their own step.) Runs from the repository root after
# build/release has been built.
set -euo pipefail
cd "$(dirname "$0")/../.."

bin=build/release/amberlode
page=doc/amberlode.1
manifest=examples/expected.tsv
[ -x "$bin" ] || { echo "no release build at $bin" >&2; exit 1; }

# Tools: mandoc and man-db for the manual page, groff for troff.
. .ci/packages.sh
ensure_packages mandoc man-db groff-base
. .ci/lib.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

echo "-- least address space"
# The manual pages say from which address-space limit the static commands start (LIMITS
# in amberlode(1)): each must run there still.
for pair in amberlode:1300 amberlode-report:2600; do
  command=${pair%%:*} least=${pair##*:}
  sh -c "ulimit -v $least && exec build/release/$command examples/erdos-12.txt" \
    >/dev/null 2>&1 || fail "build/release/$command does not run under ulimit -v $least"
done

echo "-- manual page"
lint_man_page "$page" AMBERLODE
grep -q "^DIAGNOSTICS" "$tmp/page.txt" || fail "man -l $page rendered no DIAGNOSTICS section"
# The certificate checker's page, linted the same way.
cert_page=doc/amberlode-verify-certificate.1
lint_man_page "$cert_page" AMBERLODE-VERIFY-CERTIFICATE
# The search's page: linted, and every option of its --help described there.
search_page=doc/amberlode-search.1
lint_man_page "$search_page" AMBERLODE-SEARCH
for option in $(build/release/amberlode-search --help | sed -n 's/^  \(-h, \)\{0,1\}\(--[a-z-]*\).*/\2/p'); do
  grep -qF -- "$(printf '%s' "$option" | sed 's/-/\\-/g')" "$search_page" ||
    fail "$search_page does not describe $option"
done

# Runs the command on one candidate and compares status, standard output and standard
# error exactly: the verdict line is on stdout for status 0 and on stderr otherwise.
check_verdict() {
  local command=$1 file=$2 status=$3 line=$4 got=0
  "$command" "$file" >"$tmp/out" 2>"$tmp/err" || got=$?
  printf '%s\n' "$line" >"$tmp/want"
  : >"$tmp/empty"
  if [ "$status" = 0 ]; then
    cmp -s "$tmp/want" "$tmp/out" && cmp -s "$tmp/empty" "$tmp/err" || got="$got with other output"
  else
    cmp -s "$tmp/want" "$tmp/err" && cmp -s "$tmp/empty" "$tmp/out" || got="$got with other output"
  fi
  if [ "$got" != "$status" ]; then
    fail "$command $file: status $got, expected $status and: $line"
    sed 's/^/  stdout: /' "$tmp/out" >&2
    sed 's/^/  stderr: /' "$tmp/err" >&2
  fi
}

echo "-- examples against $manifest"
checked=0
while IFS=$'\t' read -r file status line; do
  case $file in '#'* | '') continue ;; esac
  [ -f "$file" ] || { fail "$manifest names $file, which does not exist"; continue; }
  check_verdict "$bin" "$file" "$status" "$line"
  checked=$((checked + 1))
done <"$manifest"
for file in examples/*.txt examples/verdicts/*.txt; do
  awk -F '\t' -v f="$file" '$1 == f { found = 1 } END { exit !found }' "$manifest" ||
    fail "$file has no line in $manifest"
  grep -qF "$(basename "$file")" examples/README.md || fail "examples/README.md does not list $file"
done
for file in examples/verdicts/*.txt; do
  grep -qF "$file" README.md || fail "README.md does not show $file"
done
echo "$checked examples checked"

echo "-- install tree"
cmake --install build/release --prefix "$tmp/prefix" >/dev/null
[ -x "$tmp/prefix/bin/amberlode" ] || fail "install tree lacks bin/amberlode"
[ -f "$tmp/prefix/share/man/man1/amberlode.1" ] || fail "install tree lacks share/man/man1/amberlode.1"
cmp -s "$page" "$tmp/prefix/share/man/man1/amberlode.1" || fail "installed manual page differs"
[ -x "$tmp/prefix/bin/amberlode-verify-certificate" ] &&
  [ "$("$tmp/prefix/bin/amberlode-verify-certificate" examples/erdos-12.txt \
    tests/certificate/fixtures/erdos-12-leaf3.cert)" = OK ] ||
  fail "the installed amberlode-verify-certificate does not accept Erdős's certificate"
cmp -s "$cert_page" "$tmp/prefix/share/man/man1/amberlode-verify-certificate.1" ||
  fail "install tree lacks share/man/man1/amberlode-verify-certificate.1"
[ -x "$tmp/prefix/bin/amberlode-search" ] || fail "install tree lacks bin/amberlode-search"
cmp -s "$search_page" "$tmp/prefix/share/man/man1/amberlode-search.1" ||
  fail "install tree lacks share/man/man1/amberlode-search.1"
[ -f "$tmp/prefix/share/doc/amberlode/examples/expected.tsv" ] ||
  fail "install tree lacks share/doc/amberlode/examples/expected.tsv"
[ -x "$tmp/prefix/bin/amberlode" ] &&
  check_verdict "$tmp/prefix/bin/amberlode" examples/erdos-12.txt 0 \
    "$(grep -F "examples/erdos-12.txt" "$manifest" | cut -f 3)"

if [ "$failures" -gt 0 ]; then
  echo "$failures documentation checks failed" >&2
  exit 1
fi
echo "documentation checks passed"
