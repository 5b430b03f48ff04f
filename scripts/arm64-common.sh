# shellcheck shell=bash
# The cross build for arm64 Debian 12, shared by scripts/arm64-test and scripts/arm64-package: the
# packages it needs on this machine, an arm64 sysroot unpacked from Debian's arm64 packages, a
# private qemu binfmt handler, and the project's build folder. Sourced, not run.
#
# Settings (environment):
#   ARM64_BUILD_DIR   the build folder (default: build-arm64)
#   ARM64_MIRROR      the Debian archive (default: http://deb.debian.org/debian)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(mkdir -p "${ARM64_BUILD_DIR:-$root/build-arm64}" && cd "${ARM64_BUILD_DIR:-$root/build-arm64}" && pwd)
mirror=${ARM64_MIRROR:-http://deb.debian.org/debian}
sysroot=$build/sysroot
toolchain=$root/cmake/aarch64-linux-gnu.cmake
qemu=/usr/bin/qemu-aarch64-static
# Qt under qemu finds none of its plugins by itself (it sees its own folder only): the programs
# that the build and the tests run take them from the sysroot.
export QT_PLUGIN_PATH=$sysroot/usr/lib/aarch64-linux-gnu/qt6/plugins

# On this machine: the cross compiler, qemu, debootstrap, the machine's own Qt tools (moc, uic,
# rcc, lrelease and their CMake files, which a cross build of Qt code runs) and what checks the
# packages.
install_packages() {
  "$root/scripts/install-deps" cmake ninja-build make crossbuild-essential-arm64 qemu-user-static \
    debootstrap debian-archive-keyring util-linux dpkg-dev lintian file gzip help2man xz-utils \
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n
}

# What the build and its tests need for arm64: Debian's arm64 packages of the compiler's C and C++
# libraries, Qt, GoogleTest, xcb, the Python interpreter with its headers, pybind11, numpy,
# pandas and Dask, and the CJK font of the window's texts.
sysroot_packages="libc6-dev libstdc++-12-dev qt6-base-dev libqt6opengl6-dev libgtest-dev
  libx11-dev libxcb1-dev libxcb-res0-dev python3-dev pybind11-dev python3-numpy python3-pandas python3-dask
  python3-distributed python3-stdnum fonts-noto-cjk"

# Runs apt-get for arm64 with a state of its own under $build/apt: its own sources list (Debian 12
# for arm64 only), package lists, cache and an empty dpkg status, so that the machine's apt and
# dpkg setup stay as they are. apt takes each package only with the checksums of Debian's signed
# index.
arm64_apt() {
  local apt=$build/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/none"
  [ -f "$apt/status" ] || : >"$apt/status"
  cat >"$apt/sources.list" <<SOURCES
deb [arch=arm64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main
deb [arch=arm64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm-updates main
deb [arch=arm64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
SOURCES
  apt-get -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none" \
    -o "Dir::Etc::Preferences=$apt/none/preferences" -o "Dir::Etc::PreferencesParts=$apt/none" \
    -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status" \
    -o "Dir::Cache=$apt/cache" -o APT::Architecture=arm64 -o APT::Architectures::=arm64 \
    -o APT::Sandbox::User=root -o APT::Install-Recommends=false -o Debug::NoLocking=true "$@"
}

# Downloads the arm64 packages of $sysroot_packages with all they depend on and unpacks them into
# $sysroot, laid out as Debian 12 installs them (/lib, /bin and /sbin in /usr) and with every
# absolute link made relative, so that it points into the sysroot. Done again only when the
# package list or a version changes.
make_sysroot() {
  local plan stamp=$sysroot/.packages
  # shellcheck disable=SC2086
  if ! arm64_apt -qq update || ! plan=$(arm64_apt -s install $sysroot_packages |
    sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' | sort); then
    echo "arm64: cannot read Debian's arm64 package lists from $mirror" >&2
    exit 1
  fi
  [ -n "$plan" ] || { echo "arm64: apt found nothing to unpack" >&2; exit 1; }
  if [ "$(cat "$stamp" 2>/dev/null)" = "$plan" ]; then return 0; fi
  # shellcheck disable=SC2086
  arm64_apt -qq -y --download-only install $sysroot_packages >/dev/null ||
    { echo "arm64: cannot download Debian's arm64 packages" >&2; exit 1; }
  rm -rf "$sysroot" && mkdir -p "$sysroot/usr/lib" "$sysroot/usr/bin" "$sysroot/usr/sbin"
  ln -s usr/lib "$sysroot/lib" && ln -s usr/bin "$sysroot/bin" && ln -s usr/sbin "$sysroot/sbin"
  local name version
  while read -r name version; do
    local deb=$build/apt/cache/archives/${name}_${version/:/%3a}_arm64.deb
    [ -f "$deb" ] || deb=${deb%_arm64.deb}_all.deb
    [ -f "$deb" ] || { echo "arm64: $name $version was not downloaded" >&2; exit 1; }
    dpkg-deb --fsys-tarfile "$deb" | tar -x --keep-directory-symlink -C "$sysroot" ||
      { echo "arm64: cannot unpack $deb" >&2; exit 1; }
  done <<<"$plan"
  # Absolute links point into this machine; relative ones into the sysroot.
  local link target
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
  done < <(find "$sysroot" -type l -lname '/*' -print0)
  # What update-alternatives would link in the packages' scripts, which do not run here.
  ln -sfn blas/libblas.so.3 "$sysroot/usr/lib/aarch64-linux-gnu/libblas.so.3"
  ln -sfn lapack/liblapack.so.3 "$sysroot/usr/lib/aarch64-linux-gnu/liblapack.so.3"
  echo "$plan" >"$stamp"
}

# A dpkg database of the sysroot's packages in $build/dpkg, as if they were installed for arm64
# beside this machine's own: their status, file lists, shlibs and symbols files, from which
# dpkg-shlibdeps takes the packages' dependencies. Made again with the sysroot.
make_dpkg_database() {
  local admin=$build/dpkg
  [ "$(cat "$admin/.packages" 2>/dev/null)" = "$(cat "$sysroot/.packages")" ] && return 0
  rm -rf "$admin" && mkdir -p "$admin/info" "$admin/updates" "$build/control"
  echo arm64 >"$admin/arch"
  local name version deb file
  while read -r name version; do
    deb=$build/apt/cache/archives/${name}_${version/:/%3a}_arm64.deb
    [ -f "$deb" ] || deb=${deb%_arm64.deb}_all.deb
    rm -rf "$build/control" && dpkg-deb -e "$deb" "$build/control"
    { cat "$build/control/control"; echo "Status: install ok installed"; echo; } >>"$admin/status"
    # Only a package with a shlibs or symbols file gives a dependency: only its files are listed.
    : >"$admin/info/$name.list"
    [ -f "$build/control/shlibs" ] || [ -f "$build/control/symbols" ] || continue
    dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); if ($6 != "/") { sub(/\/$/, "", $6); print $6 } }' >"$admin/info/$name.list"
    for file in shlibs symbols; do
      [ ! -f "$build/control/$file" ] || cp "$build/control/$file" "$admin/info/$name.$file"
    done
  done <"$sysroot/.packages"
  rm -rf "$build/control"
  cp "$sysroot/.packages" "$admin/.packages"
}

# Runs COMMAND... (under with_qemu) as a cross build of Debian packages for arm64 runs: the
# sysroot's libraries in /usr/lib/aarch64-linux-gnu, seen in this namespace alone, and the dpkg
# database above, so that dpkg-shlibdeps finds each library and the package it comes from.
with_arm64_libraries() {
  DEB_HOST_ARCH=arm64 DPKG_ADMINDIR=$build/dpkg with_qemu sh -c '
    mount --bind "$1/usr/lib/aarch64-linux-gnu" /usr/lib/aarch64-linux-gnu || exit 1
    shift
    exec "$@"' sh "$sysroot" "$@"
}

# The sysroot's Python interpreter under qemu, as a program of this machine: what the build and
# the Python module's tests run.
write_python_wrapper() {
  printf '#!/bin/sh\nexec %s -L %s %s "$@"\n' "$qemu" "$sysroot" "$sysroot/usr/bin/python3.11" >"$build/python3"
  chmod +x "$build/python3"
}

# Configures the project for arm64 in $build/project; extra arguments go to cmake.
configure_project() {
  install_packages
  make_sysroot
  write_python_wrapper
  cmake -S "$root" -B "$build/project" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTOVRAND_ARM64_SYSROOT="$sysroot" \
    -DPython3_EXECUTABLE="$build/python3" -DPython3_INCLUDE_DIR="$sysroot/usr/include/python3.11" \
    -DTOVRAND_BENCH=OFF -DTOVRAND_FUZZ_REPLAY=ON \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST "$@" >/dev/null
}

# Runs COMMAND... in user, mount and process namespaces of its own in which the kernel hands every
# arm64 program to qemu (a binfmt_misc instance private to the namespace: the machine's own
# handlers, if any, stay as they are), with the sysroot's loader and libraries; so an arm64
# program may start another, as the tests' programs do. The users and groups 0 to 65535 are
# themselves inside (written here, since the machine's subordinate ids are not ours to change):
# a test may act as another user and dpkg may give files to the system's users.
with_qemu() {
  local gate status=0
  gate=$(mktemp -u) && mkfifo "$gate"
  QEMU_LD_PREFIX=$sysroot unshare --user --mount --pid --fork --mount-proc sh -c '
    read -r _ <"$1" && rm -f "$1" || exit 1
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit 1
    magic="\x7f\x45\x4c\x46\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00"
    mask="\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
    printf ":qemu-aarch64:M::%s:%s:%s:F\n" "$magic" "$mask" "$2" >/proc/sys/fs/binfmt_misc/register || exit 1
    shift 2
    exec "$@"' sh "$gate" "$qemu" "$@" &
  local pid=$!
  # unshare makes the user namespace before it forks: its map is written then.
  until [ "$(readlink "/proc/$pid/ns/user")" != "$(readlink /proc/self/ns/user)" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "0 0 65536" >"/proc/$pid/uid_map" && echo "0 0 65536" >"/proc/$pid/gid_map" && echo >"$gate"
  wait "$pid" || status=$?
  return "$status"
}

# The tests that the first ctest run of scripts/arm64-test leaves out: the package test, which
# runs later with the arm64 libraries in place; the install test, which builds its consumer with
# this machine's compiler (the arm64 system test builds and runs one instead); the guard case
# whose child, once it has become another user under qemu, binds no socket; and the guard case of
# a squatter that binds and closes the name in a loop, whose emulated squatter holds the name far
# longer than the few milliseconds that the guard waits for it on a real processor.
# shellcheck disable=SC2034 # read by the scripts that source this file
arm64_excluded_tests='^(debian_package|veskaro_installed|InstanceGuard\.NameHeldByAnotherUserIsPassedOver|InstanceGuard\.NameFlappingUnderAnotherUserRefusesNoStart)$'
