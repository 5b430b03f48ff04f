#!/bin/sh
# Installs the build into a temporary DESTDIR and builds the small program in CONSUMER_DIR against
# the installed library twice, with CMake's find_package(Veskaro) and with pkg-config, and runs
# each: it must find the library and name the region of a number.
# Usage: installed_test.sh BUILD_DIR CONSUMER_DIR LIBDIR
set -eu
build_dir=$1
consumer=$2
libdir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/root/opt/veskaro
fail() { echo "$*"; exit 1; }

DESTDIR=$work/root cmake --install "$build_dir" --prefix /opt/veskaro >/dev/null
# The program prints the library's version and the region.
expected="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt") 北京市朝阳区"

cmake -S "$consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/log" 2>&1 &&
  cmake --build "$work/cmake" >>"$work/log" 2>&1 || { cat "$work/log"; fail "find_package(Veskaro) failed"; }
# CMake's build tree links with the library's folder as the run path.
[ "$("$work/cmake/consumer" 11010519491231002X)" = "$expected" ] || fail "the CMake-built program says: $("$work/cmake/consumer" 11010519491231002X)"

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
[ "$(pkg-config --modversion veskaro)" = "${expected% *}" ] || fail "pkg-config: version $(pkg-config --modversion veskaro)"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$work/pkg-config-consumer" "$consumer/consumer.c" $(pkg-config --cflags --libs veskaro) ||
  fail "building with pkg-config failed"
[ "$(LD_LIBRARY_PATH="$prefix/$libdir" "$work/pkg-config-consumer" 11010519491231002X)" = "$expected" ] ||
  fail "the pkg-config-built program says: $(LD_LIBRARY_PATH="$prefix/$libdir" "$work/pkg-config-consumer" 11010519491231002X)"
[ "$(LD_LIBRARY_PATH="$prefix/$libdir" "$work/pkg-config-consumer" 110105194912310021)" = "invalid: checksum" ] ||
  fail "the pkg-config-built program misjudges a wrong check character"
