#!/bin/sh
# Builds the Debian packages of the build into a temporary folder, as `make package` does, and
# checks each one's name, its control fields, that it holds exactly its files of
# installed-files.txt under /usr, and what lintian says of them all: no errors or warnings, and no
# tag of a missing hardening flag.
# Usage: package_test.sh BUILD_DIR MAINTAINER PARTS LIBDIR VERSION CONFIG PYTHONEXTENSION
# (PARTS as expected_files.sh takes them)
set -eu
build_dir=$1
maintainer=$2
parts=$3
libdir=$4
version=$5
config=$6
pythonextension=$7
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
# A cross build's packages are for the architecture it names (DEB_HOST_ARCH).
arch=${DEB_HOST_ARCH:-$(dpkg --print-architecture)}
# Debian's interpreter finds the packages' modules in /usr/lib/python3/dist-packages.
expected_files() {
  sh "$here/expected_files.sh" "$parts" "$libdir" "$version" "$config" lib/python3/dist-packages \
    "$pythonextension" "$1"
}
packages=$(expected_files --packages)

fail() { echo "$deb: $*"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
# Fails unless the package's Depends names each of the packages given.
depends_on() {
  for dependency in "$@"; do
    field Depends | tr ',' '\n' | grep -q "^ *$dependency\( \|$\)" || fail "Depends lacks $dependency: $(field Depends)"
  done
}
# The control file NAME of the package.
control_file() { dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - "./$1"; }

for package in $packages; do
  deb=$out/${package}_${version}_$arch.deb
  [ -f "$deb" ] || { echo "no $(basename "$deb"); cpack made:"; ls "$out"; exit 1; }
  [ "$(field Package)" = "$package" ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
  [ "$(field Description | wc -l)" -gt 3 ] || fail "no long description: $(field Description)"

  expected=$(expected_files "$package" | sed 's|^|usr/|')
  actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
  if [ "$expected" != "$actual" ]; then
    printf '%s\n' "$expected" >"$out/expected"
    printf '%s\n' "$actual" >"$out/actual"
    echo "$package's files differ from installed-files.txt (< expected, > packaged):"
    diff "$out/expected" "$out/actual" || true
    exit 1
  fi
  dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print "not owned by root: " $0 } END { exit bad }'

  case $package in
    veskaro)
      [ "$(field Section)" = utils ] || fail "Section: $(field Section)"
      depends_on libc6 libstdc++6 libqt6widgets6 qt6-qpa-plugins
      [ "$(field Recommends)" = fonts-noto-cjk ] || fail "Recommends: $(field Recommends)"
      [ "$(field Suggests)" = bash-completion ] || fail "Suggests: $(field Suggests)"
      ;;
    libveskaro1)
      [ "$(field Section)" = libs ] || fail "Section: $(field Section)"
      depends_on libc6 libstdc++6
      [ "$(control_file shlibs)" = "libveskaro 1 libveskaro1 (>= $version)" ] ||
        fail "shlibs: $(control_file shlibs)"
      [ "$(control_file symbols)" = "$(cat "$here/libveskaro1.symbols")" ] ||
        fail "the symbols file is not packaging/libveskaro1.symbols"
      control_file triggers | grep -qx 'activate-noawait ldconfig' || fail "no ldconfig trigger"
      ;;
    libveskaro-dev)
      [ "$(field Section)" = libdevel ] || fail "Section: $(field Section)"
      [ "$(field Depends)" = "libveskaro1 (= $version)" ] || fail "Depends: $(field Depends)"
      ;;
    python3-veskaro)
      [ "$(field Section)" = python ] || fail "Section: $(field Section)"
      depends_on libveskaro1 python3 python3-numpy python3-pandas libc6 libstdc++6
      field Depends | grep -q "libveskaro1 (= $version)" || fail "Depends: $(field Depends)"
      ;;
  esac
done

if command -v lintian >/dev/null; then
  # The hardening tags are warnings and information, so they are shown (-I) and looked for.
  status=0
  lintian --fail-on error,warning --tag-display-limit 0 -I "$out"/*.deb >"$out/lintian.log" 2>&1 || status=$?
  cat "$out/lintian.log"
  [ "$status" -eq 0 ] || exit "$status"
  if grep -q 'hardening-' "$out/lintian.log"; then echo "lintian: a hardening flag is missing"; exit 1; fi
else
  echo "lintian is missing: not checked"
fi
