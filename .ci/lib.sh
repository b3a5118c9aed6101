# Sourced by the CI step scripts, from the repository root, after they set up `tmp` (a
# scratch folder) and `failures=0`:
#   fail MESSAGE...          reports a failed check and counts it in `failures`
#   project_version          the version of project(VERSION) in CMakeLists.txt
#   lint_man_page PAGE TITLE the manual page names TITLE and the project's version in .TH,
#                            and groff, mandoc and man render it without a message; the
#                            rendered text is left in "$tmp/page.txt"
# The man page checks need mandoc, man-db and groff-base (ensure_packages).

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

project_version() {
  sed -n 's/^project(amberlode VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

lint_man_page() {
  local page=$1 title=$2 version
  version=$(project_version)
  grep -q "^\.TH $title 1 [0-9-]* \"amberlode $version\"" "$page" ||
    fail "$page: .TH does not name $title and amberlode $version"
  groff -ww -z -man "$page" >"$tmp/groff.txt" 2>&1 || true
  [ -s "$tmp/groff.txt" ] && { cat "$tmp/groff.txt"; fail "groff warnings in $page"; }
  mandoc -T lint -W style "$page" >"$tmp/mandoc.txt" 2>&1 || true
  [ -s "$tmp/mandoc.txt" ] && { cat "$tmp/mandoc.txt"; fail "mandoc lint messages in $page"; }
  MANWIDTH=80 man -l "$page" >"$tmp/page.txt" 2>"$tmp/man.txt" || fail "man -l $page failed"
  [ -s "$tmp/man.txt" ] && { cat "$tmp/man.txt"; fail "man -l $page reported problems"; }
  return 0
}
