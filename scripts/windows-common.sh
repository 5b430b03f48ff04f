# shellcheck shell=bash
# The cross build for 64-bit Windows, shared by scripts/windows-test and scripts/windows-package:
# the packages it needs, the prebuilt Qt for Windows, a private Xvfb and wine prefix, GoogleTest
# and the project's build folder. Sourced, not run.
#
# Sourcing it defines the functions and the folders; nothing runs yet.
#
# Settings (environment):
#   WINDOWS_BUILD_DIR   the build folder (default: build-windows)
#   WINDOWS_QT_ARCHIVE  the prebuilt Qt (default: ../shared/windows/qt6.4.2-mingw64.tar.xz beside
#                       the project); "none" builds the core only
#   WINDOWS_QT_SHA256   its SHA-256 (default: the "sha256:" line of the README.md beside it)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(mkdir -p "${WINDOWS_BUILD_DIR:-$root/build-windows}" && cd "${WINDOWS_BUILD_DIR:-$root/build-windows}" && pwd)
qt_archive=${WINDOWS_QT_ARCHIVE:-$root/../shared/windows/qt6.4.2-mingw64.tar.xz}

toolchain=$root/cmake/mingw-w64-x86_64.cmake
wine_program=/usr/lib/wine/wine64  # the 64-bit loader itself: `wine` asks for a 32-bit wine too

# The cross compiler, wine, the build machine's own Qt tools (moc, uic, rcc, lrelease and their
# CMake files), which a cross build of Qt code runs, and what makes and checks the release (tmux
# gives the console test a terminal whose screen it reads back).
install_packages() {
  "$root/scripts/install-deps" cmake ninja-build g++ xz-utils xvfb xauth xdotool tmux \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest \
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n \
    nsis osslsigncode openssl zip unzip libgtest-dev help2man git debian-archive-keyring
}

# The Debian source package that the prebuilt Qt was built from; the release ships its files.
qt_source_package=qt6-base
qt_source_version=6.4.2+dfsg-10

# Downloads that source package's files (.dsc, orig and debian tarballs) into $build/qt-source
# once, through apt with a sources list of its own (the machine's apt setup stays as it is): apt
# takes them only with the checksums of Debian's signed index, and each tarball must match the
# checksums of the .dsc. Fails when Debian's archive cannot be reached.
fetch_qt_source() {
  local folder=$build/qt-source apt=$build/apt
  local dsc=$folder/${qt_source_package}_${qt_source_version}.dsc
  if [ ! -f "$dsc" ] || ! check_qt_source "$dsc"; then
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/none" "$folder"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
      >"$apt/sources.list"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    if ! apt-get "${options[@]}" -qq update ||
      ! (cd "$folder" && apt-get "${options[@]}" -qq source --download-only \
        "$qt_source_package=$qt_source_version" >/dev/null); then
      echo "windows: cannot download Debian's source of $qt_source_package $qt_source_version," \
        "which the release must ship with Qt; without it there is no release" >&2
      exit 1
    fi
    check_qt_source "$dsc" || exit 1
  fi
  echo "$folder"
}

# True when the files that the .dsc DSC lists are beside it with its SHA-256 checksums.
check_qt_source() {
  local dsc=$1 checksums
  checksums=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)/\1  \2/p' "$dsc")
  [ -n "$checksums" ] && (cd "$(dirname "$dsc")" && echo "$checksums" | sha256sum --quiet -c -) ||
    { echo "windows: the files of $dsc do not match its checksums" >&2; return 1; }
}

# No debug channels, no Mono or Gecko installers, and no menu builder, which would write a
# .desktop and a .menu file into the home folder for every shortcut that a test install makes.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
xvfb_pid=""
finish() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "${WINEPREFIX:-}" ] || wineserver -k >/dev/null 2>&1 || true
}
trap finish EXIT

# Makes WINEPREFIX ready and starts wine's server and its services for it, detached from our
# output: they would otherwise hold the build's pipes open and ninja would never end.
start_wine() {
  mkdir -p "$WINEPREFIX"
  # A server left running for the prefix would keep its old display: end it first.
  { wineserver -k && wineserver -w; } >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1 </dev/null
  "$wine_program" wineboot -i >/dev/null 2>&1 </dev/null
  # A crash ends the program with its code and a backtrace on stderr, no dialog that waits.
  "$wine_program" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Wine hands no QT_ variable over from Linux, so the prefix sets this one for every program:
  # without a console, Qt and Qt Test would write to the debugger (OutputDebugString), not stderr.
  "$wine_program" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /t REG_SZ /d 1 /f >/dev/null 2>&1
  # Wine's X11 driver hands its windows to a window manager, and at every show and hide waits up
  # to 2 s for one to answer: Xvfb has none, so wine places its windows itself.
  "$wine_program" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # Wine 8 says it is Windows 7; Qt 6, and so the installer, wants Windows 10 or later.
  "$wine_program" winecfg -v win10 >/dev/null 2>&1 </dev/null
  keep_desktop
}

# Wine ends its desktop a second after the last program ends, and the next program then waits
# about 10 s for a new one: an idle console program, reading a pipe that we hold open and never
# write to, keeps it for as long as the server runs.
keep_desktop() {
  local pipe=$WINEPREFIX/desktop-keeper
  rm -f "$pipe" && mkfifo "$pipe"
  exec 9<>"$pipe"  # held open, never written
  "$wine_program" cmd.exe <"$pipe" >/dev/null 2>&1 &
}

# Starts a private Xvfb, which never resets when its last client leaves, and exports its DISPLAY.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$number_file" >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  [ -s "$number_file" ] || { echo "windows: Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  rm -f "$number_file"
}

# GoogleTest, from Debian's source, built by the same compiler into the build folder.
build_googletest() {
  local stamp=$build/googletest/.built
  [ -f "$stamp" ] && return 0
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -DCMAKE_INSTALL_PREFIX="$build/googletest" >/dev/null
  cmake --build "$build/googletest-build" --target install >/dev/null
  touch "$stamp"
}

# Unpacks the prebuilt Qt into the build folder once its SHA-256 matches; prints its folder.
unpack_qt() {
  local expected=${WINDOWS_QT_SHA256:-}
  if [ -z "$expected" ]; then
    expected=$(sed -n 's/^sha256: *\([0-9a-f]\{64\}\).*/\1/p' "$(dirname "$qt_archive")/README.md" 2>/dev/null | head -n 1)
  fi
  [ -n "$expected" ] || { echo "windows: no SHA-256 for $qt_archive (set WINDOWS_QT_SHA256)" >&2; exit 1; }
  local folder=$build/qt
  if [ "$(cat "$folder/.sha256" 2>/dev/null)" != "$expected" ]; then
    local actual
    actual=$(sha256sum "$qt_archive" | cut -d' ' -f1)
    if [ "$actual" != "$expected" ]; then
      echo "windows: $qt_archive has SHA-256 $actual, expected $expected" >&2
      exit 1
    fi
    rm -rf "$folder" && mkdir -p "$folder"
    tar -xJf "$qt_archive" -C "$folder" --strip-components=1
    echo "$expected" >"$folder/.sha256"
  fi
  echo "$folder"
}

# Puts the Qt and mingw DLLs, Qt's plugins and Qt's own translations beside the programs, as an
# installed copy has them, for the tests. The prebuilt Qt carries no translations: those of the
# build machine's Qt (Debian's qt6-translations-l10n, the same Qt version) serve, a .qm being the
# same everywhere.
deploy_qt() {
  local qt=$1 bin=$build/project/bin compiler=x86_64-w64-mingw32-g++-posix
  mkdir -p "$bin/translations"
  cp -u "$qt"/bin/Qt6{Core,Gui,Widgets,Test}.dll "$bin/"
  cp -u "$($compiler -print-file-name=libstdc++-6.dll)" "$($compiler -print-file-name=libgcc_s_seh-1.dll)" \
    "$($compiler -print-file-name=libwinpthread-1.dll)" "$bin/"
  cp -ru "$qt"/plugins/{platforms,styles,imageformats} "$bin/"
  cp -u /usr/share/qt6/translations/qtbase_*.qm "$bin/translations/"
}

# Installs what is missing, finds the prebuilt Qt (sets `qt`, empty without one), starts Xvfb and wine in the build's own
# prefix and configures the project in $build/project. Extra arguments go to cmake.
configure_project() {
  install_packages
  qt=""
  if [ "$qt_archive" = none ]; then
    echo "windows: WINDOWS_QT_ARCHIVE=none: building the core only."
  elif [ -f "$qt_archive" ]; then
    qt=$(unpack_qt)
  else
    echo "windows: no prebuilt Qt for Windows at $qt_archive: building the core only."
    echo "windows: scripts/build-qt-windows builds one; WINDOWS_QT_ARCHIVE points to it."
  fi

  local roots="$build/googletest"
  local options=(-DTOVRAND_CORE_ONLY=ON)
  if [ -n "$qt" ]; then
    roots="$roots;$qt"
    local qt_source
    qt_source=$(fetch_qt_source) || exit 1
    options=(-DTOVRAND_CORE_ONLY=OFF -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr -DWindowsQtSource="$qt_source")
    deploy_qt "$qt"
    start_xvfb  # before wine: its desktop keeps the display it started with
  fi
  export WINEPREFIX=$build/wine
  start_wine
  build_googletest

  cmake -S "$root" -B "$build/project" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTOVRAND_WINDOWS_ROOTS="$roots" -DTOVRAND_WINE="$wine_program" \
    -DTOVRAND_BENCH=OFF -DTOVRAND_SANITIZE=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    -DWindowsPackageFolder="$build" "${options[@]}" "$@"
}
