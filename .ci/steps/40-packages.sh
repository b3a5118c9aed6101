#!/usr/bin/env bash
# The Debian packages: builds them with the package preset, has lintian judge each one (no
# error, no warning), checks what each holds, then (as root) installs them all together,
# runs the command, builds and runs a program against the installed libamberlode-dev, and
# purges them again, also when a check fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/packages.sh
ensure_packages cmake ninja-build g++ dpkg-dev file lintian pkg-config man-db python3-dev pybind11-dev

tmp=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    echo "-- purge"
    dpkg --purge "${packages[@]}" >/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "-- build"
cmake --workflow --preset package >"$tmp/build.txt" 2>&1 || { cat "$tmp/build.txt"; exit 1; }
out=build/package
. .ci/lib.sh
version=$(project_version)
revision=$(sed -n '1s/^amberlode ([0-9.]*-\([0-9]*\)).*/\1/p' cmake/debian/changelog)
# While the major version is 0 the SONAME carries the minor version too, and the shared
# library's package is named after the SONAME.
major=${version%%.*}
so_version=$major
[ "$major" != 0 ] || so_version=$(echo "$version" | cut -d. -f1-2)
soname=libamberlode.so.$so_version
libpkg=libamberlode$so_version
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

failures=0

# The packages CPack was asked for: one for each install component with files in it.
packages=(amberlode "$libpkg" libamberlode-dev)
grep -q '^set(CPACK_COMPONENTS_ALL .*python' "$out/CPackConfig.cmake" &&
  packages+=(python3-amberlode)
debs=()
for p in "${packages[@]}"; do
  deb=$out/${p}_${version}-${revision}_${arch}.deb
  if [ -f "$deb" ]; then debs+=("$deb"); else fail "no $deb"; fi
done
[ "$failures" = 0 ] || exit 1

echo "-- lintian"
lintian "${debs[@]}" >"$tmp/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$tmp/lintian.txt" || true
grep -q '^[EW]: ' "$tmp/lintian.txt" && fail "lintian reports errors or warnings"

echo "-- contents"
has() { # has PACKAGE PATH...: the package holds every PATH
  local p=$1 path
  shift
  dpkg-deb -c "$out/${p}_${version}-${revision}_${arch}.deb" | awk '{ print $6 }' >"$tmp/list"
  for path in "$@"; do grep -qxF "./$path" "$tmp/list" || fail "$p lacks /$path"; done
}
lib=usr/lib/$multiarch
has amberlode usr/bin/amberlode usr/share/man/man1/amberlode.1.gz \
  usr/bin/amberlode-verify-certificate usr/share/man/man1/amberlode-verify-certificate.1.gz \
  usr/bin/amberlode-search usr/share/man/man1/amberlode-search.1.gz \
  usr/share/doc/amberlode/README.md usr/share/doc/amberlode/examples/erdos-12.txt \
  usr/share/amberlode/coq/_CoqProject usr/share/amberlode/coq/Statement.v \
  usr/share/amberlode/coq/Check.v
has "$libpkg" "$lib/$soname"
has libamberlode-dev usr/include/amberlode/amberlode.h usr/include/amberlode/version.h \
  "$lib/libamberlode.a" "$lib/libamberlode.so" "$lib/cmake/amberlode/amberlodeConfig.cmake" \
  "$lib/pkgconfig/amberlode.pc"
for p in "${packages[@]}"; do
  deb=$out/${p}_${version}-${revision}_${arch}.deb
  has "$p" "usr/share/doc/$p/copyright" "usr/share/doc/$p/changelog.Debian.gz"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version-$revision" ] || fail "$p: version is not $version-$revision"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -E '^\./usr/share/man/.*\.[0-9]$' &&
    fail "$p holds an uncompressed manual page"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -E '^\./usr/lib/lib' && fail "$p uses /usr/lib, not $lib"
done
dpkg-deb -e "$out/${libpkg}_${version}-${revision}_${arch}.deb" "$tmp/control"
[ "$(cat "$tmp/control/shlibs")" = "libamberlode $so_version $libpkg (>= $version)" ] ||
  fail "$libpkg shlibs: $(cat "$tmp/control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$tmp/control/triggers" || fail "$libpkg has no ldconfig trigger"
[ ! -e "$tmp/control/postinst" ] && [ ! -e "$tmp/control/postrm" ] ||
  fail "$libpkg has maintainer scripts"
dpkg-deb -f "$out/amberlode_${version}-${revision}_${arch}.deb" Depends | grep -qw python3 ||
  fail "amberlode does not depend on python3"
[ "$(dpkg-deb -f "$out/libamberlode-dev_${version}-${revision}_${arch}.deb" Depends)" = \
  "$libpkg (= $version-$revision)" ] || fail "libamberlode-dev does not depend on exactly this $libpkg"

# The packaged library: its SONAME, full RELRO with immediate binding, and a symbols file
# that lists exactly the symbols it exports, all of namespace amberlode.
dpkg-deb -x "$out/${libpkg}_${version}-${revision}_${arch}.deb" "$tmp/root"
so=$tmp/root/$lib/$soname
readelf -d "$so" | grep -q "(SONAME) *Library soname: \[$soname\]" || fail "$soname: wrong SONAME"
readelf -d "$so" | grep -qE '\(FLAGS\).*BIND_NOW' || fail "$soname is not linked with -z now"
readelf -lW "$so" | grep -q GNU_RELRO || fail "$soname has no RELRO segment"
[ "$(head -n 1 "$tmp/control/symbols")" = "$soname $libpkg #MINVER#" ] ||
  fail "$libpkg symbols: first line $(head -n 1 "$tmp/control/symbols")"
nm --dynamic --defined-only --format=posix "$so" | awk '{ print " " $1 "@Base '"$version"'" }' |
  sort >"$tmp/exported"
tail -n +2 "$tmp/control/symbols" | sort >"$tmp/listed"
cmp -s "$tmp/exported" "$tmp/listed" || fail "$libpkg symbols file differs from what $soname exports"
# The type information and virtual table of the one exception type (SearchError) are
# exported so that a consumer can catch it; they too name a type of namespace amberlode.
nm --dynamic --defined-only --format=posix "$so" | awk '{ print $1 }' | c++filt |
  grep -vE '^((typeinfo|typeinfo name|vtable) for )?amberlode::' &&
  fail "$soname exports symbols outside namespace amberlode"

if [ "$(id -u)" != 0 ]; then
  echo "not root: the packages are not installed"
else
  echo "-- install"
  for p in "${packages[@]}"; do
    if dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -qv '^un'; then
      fail "$p is on this machine already; purge it (dpkg --purge $p) and run again"
    fi
  done
  [ "$failures" = 0 ] || exit 1
  installed=yes
  dpkg -i "${debs[@]}" >/dev/null

  [ "$(command -v amberlode)" = /usr/bin/amberlode ] ||
    fail "amberlode runs as $(command -v amberlode), not /usr/bin/amberlode"
  want=$(awk -F '\t' '$1 == "examples/erdos-12.txt" { print $3 }' examples/expected.tsv)
  got=$(amberlode /usr/share/doc/amberlode/examples/erdos-12.txt) || fail "amberlode erdos-12.txt: status $?"
  [ "$got" = "$want" ] || fail "amberlode erdos-12.txt printed: $got"
  got=$(amberlode-verify-certificate /usr/share/doc/amberlode/examples/erdos-12.txt \
    tests/certificate/fixtures/erdos-12-leaf3.cert) || fail "amberlode-verify-certificate: status $?"
  [ "$got" = OK ] || fail "amberlode-verify-certificate printed: $got"
  if grep -qs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
    echo "dpkg leaves out manual pages on this machine: man -w not checked"
  else
    [ "$(man -w amberlode)" = /usr/share/man/man1/amberlode.1.gz ] ||
      fail "man -w amberlode does not find the installed page"
  fi
  ldconfig -p | grep -qF "$soname " || fail "the dynamic loader's cache lacks $soname"
  sh tests/install/consumer_test.sh --prefix /usr . || fail "a program built against libamberlode-dev"
  if [[ " ${packages[*]} " = *" python3-amberlode "* ]]; then
    (cd / && /usr/bin/python3 -c 'import amberlode; print(amberlode.check_text("12 5 2 0 3 0 4 1 6 5 12 7"))') || fail "Debian's python3 cannot import amberlode"
  fi

  echo "-- purge"
  installed=no
  dpkg --purge "${packages[@]}" >/dev/null
  for path in /usr/bin/amberlode "/$lib/$soname" /usr/include/amberlode \
              /usr/share/doc/amberlode; do
    [ ! -e "$path" ] || fail "dpkg --purge left $path"
  done
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures package checks failed" >&2
  exit 1
fi
echo "package checks passed"
