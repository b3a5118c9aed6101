#!/bin/sh
# The installed library as a user's program meets it, with the compiler's default C++
# standard (the library's targets ask for C++20 themselves):
#  - examples/library through find_package, run from its build tree, then installed and run
#    from there, where it finds libamberlode.so through its install rpath;
#  - the same program through pkg-config, linked with an rpath to the library's folder
#    (-std=c++20 given on the command line, as the README says; the .pc file forces none),
#    and beside it a use of the search state that catches its exception by type;
#  - a plugin, a shared object that holds the static archive, loaded by a host with dlopen.
# Nothing is found through LD_LIBRARY_PATH.
#
#   consumer_test.sh BUILD_DIR SOURCE_DIR         installs BUILD_DIR into a scratch prefix
#   consumer_test.sh --prefix PREFIX SOURCE_DIR   uses what is installed in PREFIX, where
#                                                 CMake and pkg-config look by default (/usr)
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset LD_LIBRARY_PATH

if [ "$1" = --prefix ]; then
  prefix=$2
  source=$3
  scratch=no
else
  prefix=$tmp/prefix
  source=$2
  scratch=yes
  cmake --install "$1" --prefix "$prefix" >/dev/null
fi

# In a scratch prefix the user points the tools at it and links with an rpath to it; in a
# system prefix they find everything by themselves.
set --
if [ "$scratch" = yes ]; then
  set -- -DCMAKE_PREFIX_PATH="$prefix"
  PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name amberlode.pc | head -n 1)")
  export PKG_CONFIG_PATH
fi

echo "-- find_package: examples/library"
cmake -S "$source/examples/library" -B "$tmp/example" -G Ninja "$@" \
  -DCMAKE_INSTALL_PREFIX="$tmp/app" >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
found=$(sed -n 's/^amberlode_DIR:PATH=//p' "$tmp/example/CMakeCache.txt")
case $found in
  "$prefix"/lib*) ;;
  *) echo "find_package(amberlode) found $found, not the package in $prefix" >&2; exit 1 ;;
esac
cmake --build "$tmp/example" >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
"$tmp/example/check_many" 4
cmake --install "$tmp/example" >/dev/null
"$tmp/app/bin/check_many" 2

echo "-- pkg-config: examples/library"
pcdir=$(pkg-config --variable=pcfiledir amberlode)
case $pcdir in
  "$prefix"/lib*) ;;
  *) echo "pkg-config found amberlode in $pcdir, not in $prefix" >&2; exit 1 ;;
esac
# The paths name the install's own prefix, with nothing to normalise in them.
includedir=$(pkg-config --variable=includedir amberlode)
[ "$includedir" = "$prefix/include" ] ||
  { echo "pkg-config's includedir is $includedir, not $prefix/include" >&2; exit 1; }
cflags=$(pkg-config --cflags amberlode)
case " $cflags " in
  *" -std="*) echo "pkg-config --cflags amberlode forces a standard: $cflags" >&2; exit 1 ;;
esac
link=
[ "$scratch" = no ] || link=-Wl,-rpath,$(pkg-config --variable=libdir amberlode)
# shellcheck disable=SC2046
${CXX:-c++} -std=c++20 -o "$tmp/check_many_pc" "$source/examples/library/check_many.cc" \
  $(pkg-config --cflags --libs amberlode) -pthread $link
"$tmp/check_many_pc" 2
# The search state, whose exception is caught by type across the shared library.
# shellcheck disable=SC2046
${CXX:-c++} -std=c++20 -o "$tmp/search_pc" "$source/tests/install/search_consumer.cc" \
  $(pkg-config --cflags --libs amberlode) $link
"$tmp/search_pc"

echo "-- the static archive inside a dlopen'ed plugin"
cmake -S "$source/tests/install/plugin" -B "$tmp/plugin" -G Ninja "$@" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log"; exit 1; }
cmake --build "$tmp/plugin" >"$tmp/log" 2>&1 || { cat "$tmp/log"; exit 1; }
"$tmp/plugin/plugin_host" "$tmp/plugin/libchecker_plugin.so"
