#!/bin/sh
# Installs the build into a temporary DESTDIR under a prefix and checks that exactly the files
# of installed-files.txt arrive, the programs executable, and that the desktop entry and the
# AppStream metainfo pass their validators when those are present, and that the installed Python
# module imports and checks a number.
# Usage: installed_tree_test.sh BUILD_DIR PARTS LIBDIR VERSION CONFIG PYTHON_VERSION PYTHONEXTENSION
# (PARTS as expected_files.sh takes them); TOVRAND_PYTHON3, the interpreter that imports the module
# (default /usr/bin/python3; a cross build's tests name the target system's).
set -eu
build_dir=$1
parts=$2
libdir=$3
version=$4
config=$5
pythondir=lib/python$6/dist-packages
pythonextension=$7
here=$(cd "$(dirname "$0")" && pwd)
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
prefix=/opt/veskaro-test

DESTDIR=$destdir cmake --install "$build_dir" --prefix "$prefix" >/dev/null

expected=$(sh "$here/expected_files.sh" "$parts" "$libdir" "$version" "$config" "$pythondir" "$pythonextension")
actual=$(cd "$destdir$prefix" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$expected" != "$actual" ]; then
  echo "installed files differ from installed-files.txt (< expected, > installed):"
  printf '%s\n' "$expected" >"$destdir/expected"
  printf '%s\n' "$actual" >"$destdir/actual"
  diff "$destdir/expected" "$destdir/actual" || true
  exit 1
fi
[ -z "$(find "$destdir" -path "$destdir$prefix" -prune -o ! -type d -print)" ] ||
  { echo "files installed outside the prefix"; exit 1; }

for program in $(printf '%s\n' "$expected" | grep '^bin/'); do
  [ -x "$destdir$prefix/$program" ] || { echo "$program is not executable"; exit 1; }
done
"$destdir$prefix/bin/tovrand-lookup" --version >/dev/null
gzip -t "$destdir$prefix"/share/man/man1/*.gz "$destdir$prefix"/share/doc/veskaro/changelog.gz

case ",$parts," in
  *,python,*)
    PYTHONPATH=$destdir$prefix/$pythondir LD_LIBRARY_PATH=$destdir$prefix/$libdir "${TOVRAND_PYTHON3:-/usr/bin/python3}" -c \
      'import veskaro; assert veskaro.parse("11010519491231002X")["region"] == "北京市朝阳区"' ||
      { echo "the installed module veskaro does not check a number"; exit 1; }
    ;;
esac

case ",$parts," in *,window,*) ;; *) exit 0 ;; esac
share=$destdir$prefix/share
desktop=$(basename "$share"/applications/*.desktop)
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$share"/metainfo/*.xml)
[ "$desktop" = "$launchable" ] || { echo "metainfo launches '$launchable', desktop file is '$desktop'"; exit 1; }
component_id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$share"/metainfo/*.xml)
[ "$(basename "$share"/metainfo/*.xml)" = "$component_id.metainfo.xml" ] ||
  { echo "metainfo file name does not match its id $component_id"; exit 1; }
icon=$(sed -n 's/^Icon=//p' "$share/applications/$desktop")
[ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || { echo "no icon '$icon' installed"; exit 1; }

if command -v desktop-file-validate >/dev/null; then
  complaints=$(desktop-file-validate "$share/applications/$desktop" 2>&1) || true
  [ -z "$complaints" ] || { printf '%s\n' "$complaints"; exit 1; }
else
  echo "desktop-file-validate is missing: not checked"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$share"/metainfo/*.xml
else
  echo "appstreamcli is missing: not checked"
fi
