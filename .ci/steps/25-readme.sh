#!/usr/bin/env bash
# The README's command blocks run as shown: tools/check_readme.py runs every block that it
# lists (and fails on one that it does not list) in a scratch copy of the tree, with the
# tools the blocks name installed.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/packages.sh
ensure_packages python3 git cmake ninja-build g++ googletest libgtest-dev pkg-config parallel \
  python3-dev python3-venv pybind11-dev python3-pytest python3-numpy python3-setuptools-whl \
  python3-wheel-whl coq

python3 tools/check_readme.py README.md
