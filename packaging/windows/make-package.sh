#!/usr/bin/env bash
# Makes the Windows release from the cross build: the program folder Veskaro/ (the two programs,
# the DLLs and plugins they load, Qt's translations of our languages, qt.conf, the large icon,
# the licence texts, every binary stripped), the portable zip of that folder, the per-user
# installer, and the source archive of what they are built from (Qt's and ours).
# Run by the cross build's target `windows-package` with the programs as arguments; it sets
# (environment):
#   PLUGINS          the Qt plugins they load, as folder/file.dll under QT_PLUGINS
#   QT_BIN QT_PLUGINS QT_TRANSLATIONS   the Qt for Windows: its DLLs, its plugins; Qt's .qm files
#   LANGUAGES        the languages the program ships, e.g. zh_CN
#   CXX OBJDUMP STRIP                   the cross compiler and its binutils
#   VERSION PUBLISHER SOURCE OUT        the version, the publisher, the project's source, the output
#   SOURCE_ADDRESS   where the publisher publishes the source archive (named in licenses/Source.txt)
#   ARTWORK          the folder with the large icon Veskaro.ico and the installer's setup-side.bmp
#   QT_SOURCE        the folder with the files of Debian's source package that Qt was built from
#   SIGN_CERTIFICATE SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL   signing, when the first two are set
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$OUT/windows-package
stage=$work/Veskaro
name=veskaro-$VERSION-windows-x86_64
zip_file=$OUT/$name.zip
setup_file=$OUT/$name-setup.exe
source_name=veskaro-$VERSION-source
source_file=$OUT/$source_name.tar.xz

if [ -z "${QT_SOURCE:-}" ] || ! ls "$QT_SOURCE"/*.dsc >/dev/null 2>&1; then
  echo "windows-package: no Debian source of Qt (WindowsQtSource, fetched by scripts/windows-package):" \
    "the release must ship it" >&2
  exit 1
fi

if [ -n "${SIGN_CERTIFICATE:-}" ] && [ -n "${SIGN_PASSWORD_FILE:-}" ]; then
  export SIGN_CERTIFICATE SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL
  sign=$here/sign.sh
  [ -n "${SIGN_TIMESTAMP_URL:-}" ] ||
    echo "windows-package: no WindowsTimestampUrl: the signatures end with the certificate."
else
  sign=""
  echo "windows-package: no WindowsSigningCertificate and WindowsSigningPasswordFile: the programs and the installer stay unsigned."
fi

imports() { "$OBJDUMP" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# The file that provides the DLL `name` among those that come with the program, none for a DLL
# of the system.
shipped_dll() {
  local folder
  for folder in "$QT_BIN" "$(dirname "$("$CXX" -print-file-name="$1")")"; do
    [ -f "$folder/$1" ] && { echo "$folder/$1"; return 0; }
  done
  return 1
}

rm -rf "$work" && mkdir -p "$stage/translations" "$stage/licenses"
programs=("$@")
read -ra plugins <<<"$PLUGINS"
cp "${programs[@]}" "$stage/"
pending=()
for program in "${programs[@]}"; do pending+=("$stage/$(basename "$program")"); done
for plugin in "${plugins[@]}"; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$QT_PLUGINS/$plugin" "$stage/$plugin"
  pending+=("$stage/$plugin")
done
# Every DLL that a shipped binary imports, and what that one imports, until nothing is missing.
while [ ${#pending[@]} -gt 0 ]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(imports "$binary"); do
    [ -e "$stage/$dll" ] && continue
    found=$(shipped_dll "$dll") || continue
    cp "$found" "$stage/$dll"
    pending+=("$stage/$dll")
  done
done

for language in $LANGUAGES; do
  cp "$QT_TRANSLATIONS/qtbase_$language.qm" "$stage/translations/"
done
# A relocatable Qt takes the folder of its DLLs as its prefix, unless the folder above holds
# lib/libQt6Core.a, as a Qt installation does: then it would take that folder, and look there for
# plugins and translations. This file keeps the prefix here in any case.
printf '[Paths]\r\nPrefix = .\r\n' >"$stage/qt.conf"
cp "$ARTWORK/Veskaro.ico" "$stage/"

cp "$SOURCE/packaging/copyright" "$stage/licenses/Veskaro.txt"
cp /usr/share/doc/libqt6core6/copyright "$stage/licenses/Qt.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licenses/GPL-3.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licenses/LGPL-3.txt"
notice=$(<"$here/source-notice.txt")
notice=${notice//@SOURCE_ARCHIVE@/"$source_name.tar.xz"}
notice=${notice//@SOURCE_ADDRESS@/"$SOURCE_ADDRESS"}
notice=${notice//@VERSION@/"$VERSION"}
printf '%s\n' "$notice" | sed 's/$/\r/' >"$stage/licenses/Source.txt"

# Every binary stripped, then signed (ours, Qt's and the runtime's alike: one publisher).
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r binary; do "$STRIP" "$binary"; done
if [ -n "$sign" ]; then
  find "$stage" -name '*.exe' -o -name '*.dll' | while read -r binary; do "$sign" "$binary"; done
fi

rm -f "$zip_file"
(cd "$work" && find Veskaro | LC_ALL=C sort | zip -q -9 -X "$zip_file" -@)

# The installer's lists of the folder's files: what to write into its staging folder, what to
# move from there into place, and what to remove: the files, then the folders deepest first.
stage_files=$work/stage-files.nsh
commit_files=$work/commit-files.nsh
uninstall_files=$work/uninstall-files.nsh
: >"$stage_files"
: >"$commit_files"
: >"$uninstall_files"
for folder in $(cd "$stage" && find . -type d | LC_ALL=C sort); do
  relative=$(echo "${folder#.}" | sed 's|^/||; s|/|\\|g')
  echo "SetOutPath \"\${STAGE}${relative:+\\$relative}\"" >>"$stage_files"
  [ -z "$relative" ] || echo "CreateDirectory \"\$INSTDIR\\$relative\"" >>"$commit_files"
  for file in $(cd "$stage/$folder" && find . -maxdepth 1 -type f | LC_ALL=C sort); do
    echo "File \"$stage${folder#.}/${file#./}\"" >>"$stage_files"
    echo "!insertmacro Commit \"${relative:+$relative\\}${file#./}\"" >>"$commit_files"
    echo "\${UninstallFile} \"${relative:+$relative\\}${file#./}\"" >>"$uninstall_files"
  done
done
for folder in $(cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r); do
  relative=${folder#./}
  echo "\${UninstallFolder} \"${relative//\//\\}\"" >>"$uninstall_files"
done

# The version in the four 16-bit numbers of a version resource, as tovrand-lookup.exe has it: the
# release date YYYYMMDD goes in as YYYY and MMDD, so 1.0.20130320 is 1.0.2013.320.
IFS=. read -r major minor release <<<"$VERSION"
binary_version=$major.$minor.$((10#$release / 10000)).$((10#$release % 10000))
size_kib=$(find "$stage" -type f -printf '%s\n' | awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
rm -f "$setup_file"
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$VERSION" -DBINARY_VERSION="$binary_version" \
  -DPUBLISHER="$PUBLISHER" -DESTIMATED_SIZE="$size_kib" -DICON="$stage/Veskaro.ico" -DICON_NAME=Veskaro.ico \
  -DSIDE_BITMAP="$ARTWORK/setup-side.bmp" -DSTAGE_FILES="$stage_files" -DCOMMIT_FILES="$commit_files" \
  -DUNINSTALL_FILES="$uninstall_files" -DOUTFILE="$setup_file" ${sign:+"-DSIGN=\"$sign\""} "$here/Veskaro.nsi"

# The source archive: Debian's source package of Qt as built, with the patch, the script and the
# toolchain that built it, and the project's own source as committed (HEAD).
source_stage=$work/$source_name
mkdir -p "$source_stage/qt"
cp "$QT_SOURCE"/* "$SOURCE/scripts/qt6.4.2-mingw64.patch" "$SOURCE/scripts/build-qt-windows" \
  "$SOURCE/cmake/mingw-w64-x86_64.cmake" "$source_stage/qt/"
sed "s/@VERSION@/$VERSION/" "$here/source-readme.txt" >"$source_stage/README.txt"
git -C "$SOURCE" archive --prefix=veskaro/ HEAD | tar -x -C "$source_stage"
rm -f "$source_file"
tar -c -C "$work" --sort=name --owner=0 --group=0 --numeric-owner "$source_name" | xz -T2 >"$source_file"

installed_kib=$(du -sk --apparent-size "$stage" | cut -f1)
printf 'windows-package: %s (%s KiB)\n' "$zip_file" "$(($(stat -c %s "$zip_file") / 1024))"
printf 'windows-package: %s (%s KiB; the folder it installs: %s KiB)\n' "$setup_file" \
  "$(($(stat -c %s "$setup_file") / 1024))" "$installed_kib"
printf 'windows-package: %s (%s KiB)\n' "$source_file" "$(($(stat -c %s "$source_file") / 1024))"
