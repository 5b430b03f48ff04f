#!/bin/sh
# Prints the files of installed-files.txt that a build installs, one path a line, sorted: those of
# every build and those of the further kinds PARTS names, a comma-separated list of window and
# python (e.g. window,python); with a PACKAGE, only that package's. Prints the packages of the
# build instead, one a line, for the PACKAGE "--packages".
# Usage: expected_files.sh PARTS LIBDIR VERSION CONFIG PYTHONDIR PYTHONEXTENSION [PACKAGE]
set -eu
parts=$1
libdir=$2
version=$3
config=$4
pythondir=$5
pythonextension=$6
package=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
grep -v '^#' "$here/installed-files.txt" |
  sed -e "s|@LIBDIR@|$libdir|g" -e "s|@VERSION@|$version|g" -e "s|@CONFIG@|$config|g" \
      -e "s|@PYTHONDIR@|$pythondir|g" -e "s|@PYTHONEXTENSION@|$pythonextension|g" |
  awk -v parts=",$parts," -v package="$package" '
    { owner = $3 == "" ? "veskaro" : $3 }
    ($1 == "all" || index(parts, "," $1 ",")) {
      if (package == "--packages") print owner
      else if (package == "" || package == owner) print $2
    }' |
  sort -u
