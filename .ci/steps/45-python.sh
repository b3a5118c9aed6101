#!/usr/bin/env bash
# The Python package, installed the README's way on a clean copy of the checkout: a
# virtual environment and `pip install --no-build-isolation --no-index ./python`, once for
# Debian's /usr/bin/python3 and once for the python3 on PATH when that is another
# interpreter. Each runs the README's Python session and the package's tests against the
# release command (Debian's with Dask's LocalCluster and SageMath there); Debian's also
# runs the session and the README's SageMath session under `sage -python`. Then the CMake
# component "python" is installed into a staging prefix and imported from there, as the
# Debian package installs it. sagemath is large (some 570 packages, 3.7 GB on a fresh
# Debian 12), so the first run of this step takes minutes longer.
# Runs from the repository root after build/release has been built.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/packages.sh
. .ci/lib.sh
ensure_packages cmake ninja-build g++ python3-dev python3-venv pybind11-dev python3-pytest \
  python3-numpy python3-gmpy2 python3-setuptools python3-wheel python3-setuptools-whl \
  python3-wheel-whl python3-dask python3-distributed sagemath

command_binary=$PWD/build/release/amberlode
[ -x "$command_binary" ] || { echo "no release build at $command_binary" >&2; exit 1; }
export AMBERLODE_COMMAND=$command_binary
# The search, for the split search on a local Dask cluster (python/tests/test_dask_search.py).
export AMBERLODE_SEARCH_COMMAND=$PWD/build/release/amberlode-search
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The clean checkout: the files git knows of (tracked, or new and not ignored), without
# build trees or caches.
checkout=$tmp/checkout
mkdir "$checkout"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$checkout"

# The README's Python sessions, as one doctest file, and its SageMath session (the
# section's subsection "SageMath") as another.
readme_sessions() {  # SAGE: "no" for the Python session, "yes" for SageMath's
  awk -v sage="$1" '/^## Python$/ { p = 1; s = 0; next } /^## / { p = 0 }
       p && /^### / { s = ($0 == "### SageMath") }
       p && (s ? "yes" : "no") == sage && /^```pycon$/ { b = 1; next }
       b && /^```$/ { b = 0; next } b' README.md
}
readme_sessions no >"$tmp/readme-session.txt"
readme_sessions yes >"$tmp/readme-sage-session.txt"
for f in readme-session readme-sage-session; do
  [ -s "$tmp/$f.txt" ] || { echo "README.md has no $f" >&2; exit 1; }
done

failures=0
# install_and_test NAME VENV_COMMAND...: makes the environment, installs the package and
# runs the session and the tests. The test runner's own output comes last.
install_and_test() {
  local name=$1 venv=$tmp/venv-$1 runner
  shift
  echo "-- $name: $("$@" --version 2>&1)"
  "$@" -m venv "${VENV_OPTIONS[@]}" "$venv"
  if [ "$name" != debian ]; then
    "$venv/bin/pip" install -q --no-index --find-links /usr/share/python-wheels setuptools wheel
  fi
  (cd "$checkout" && "$venv/bin/pip" install -q --no-build-isolation --no-index ./python) ||
    { echo "FAILED: pip install with $name's python3" >&2; return 1; }
  (cd "$checkout" && "$venv/bin/python" -m doctest "$tmp/readme-session.txt") ||
    fail "the README's Python session with $name's python3"
  if [ "$name" = debian ]; then
    # Sage's python is Debian's; it sees the environment's package through PYTHONPATH.
    local site
    site=$("$venv/bin/python" -c 'import amberlode, os; print(os.path.dirname(os.path.dirname(amberlode.__file__)))')
    (cd "$checkout" && PYTHONPATH=$site sage -python -m doctest "$tmp/readme-session.txt" \
      "$tmp/readme-sage-session.txt") || fail "the README's sessions under sage -python"
  fi
  if "$venv/bin/python" -c "import pytest" 2>/dev/null; then
    runner=(-m pytest -q -p no:cacheprovider python/tests)
  else
    runner=(-m unittest discover -s python/tests)
  fi
  # Its closing line is the last line of the step: nothing is printed after it.
  (cd "$checkout" && "$venv/bin/python" "${runner[@]}")
}

echo "-- CMake component python into a staging prefix"
cmake -S "$checkout" -B "$tmp/component" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DAMBERLODE_TESTS=OFF -DAMBERLODE_PYTHON=ON -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$tmp/component" --target amberlode_python >/dev/null
cmake --install "$tmp/component" --component python --prefix "$tmp/stage" >/dev/null
staged=$tmp/stage/lib/python3/dist-packages
(cd "$tmp" && PYTHONPATH=$staged /usr/bin/python3 -c '
import amberlode, sys
assert amberlode.__file__.startswith(sys.argv[1]), amberlode.__file__
assert amberlode.check_classes(12, [(2, 0), (3, 0), (4, 1), (6, 5), (12, 7)])
print("amberlode", amberlode.__version__, "imports from", sys.argv[1].rsplit("/", 4)[-4:])
' "$staged") || fail "the installed component does not import"

path_python=$(command -v python3)
same_python=no
if [ "$(realpath "$path_python")" = "$(realpath /usr/bin/python3)" ]; then
  echo "-- python3 on PATH is Debian's: one environment only"
  same_python=yes
fi
VENV_OPTIONS=(--system-site-packages)
install_and_test debian /usr/bin/python3 || failures=$((failures + 1))
if [ "$same_python" = no ]; then
  VENV_OPTIONS=()
  install_and_test path "$path_python" || failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
