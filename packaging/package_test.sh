#!/bin/sh
# Builds the Debian package of the build into a temporary folder, as `make package` does, and
# checks its name, its control fields, that it holds exactly the files of installed-files.txt
# under /usr, and what lintian says: no errors, and no tag of a missing hardening flag.
# Usage: package_test.sh BUILD_DIR VERSION MAINTAINER
set -eu
build_dir=$1
version=$2
maintainer=$3
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
deb=$out/veskaro_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $(basename "$deb"); cpack made:"; ls "$out"; exit 1; }

fail() { echo "$*"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veskaro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
for dependency in libc6 libstdc++6 libqt6widgets6 qt6-qpa-plugins; do
  field Depends | tr ',' '\n' | grep -q "^ *$dependency\( \|$\)" || fail "Depends lacks $dependency: $(field Depends)"
done
[ "$(field Recommends)" = fonts-noto-cjk ] || fail "Recommends: $(field Recommends)"
[ "$(field Suggests)" = bash-completion ] || fail "Suggests: $(field Suggests)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description: $(field Description)"

expected=$(grep -v '^#' "$here/installed-files.txt" | awk '{ print "usr/" $2 }' | sort)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
if [ "$expected" != "$actual" ]; then
  printf '%s\n' "$expected" >"$out/expected"
  printf '%s\n' "$actual" >"$out/actual"
  echo "the package's files differ from installed-files.txt (< expected, > packaged):"
  diff "$out/expected" "$out/actual" || true
  exit 1
fi
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print "not owned by root: " $0 } END { exit bad }'

if command -v lintian >/dev/null; then
  # The hardening tags are warnings and information, so they are shown (-I) and looked for.
  status=0
  lintian --fail-on error --tag-display-limit 0 -I "$deb" >"$out/lintian.log" 2>&1 || status=$?
  cat "$out/lintian.log"
  [ "$status" -eq 0 ] || exit "$status"
  if grep -q 'hardening-' "$out/lintian.log"; then fail "lintian: a hardening flag is missing"; fi
else
  echo "lintian is missing: not checked"
fi
