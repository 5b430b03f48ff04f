#!/bin/sh
# Prints the files of installed-files.txt that a build installs, one path a line, sorted: those of
# every build, or with "window" those of the window's builds too; with a PACKAGE, only that
# package's. Usage: expected_files.sh all|window LIBDIR VERSION CONFIG [PACKAGE]
set -eu
parts=$1
libdir=$2
version=$3
config=$4
package=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
grep -v '^#' "$here/installed-files.txt" |
  sed -e "s|@LIBDIR@|$libdir|g" -e "s|@VERSION@|$version|g" -e "s|@CONFIG@|$config|g" |
  awk -v parts="$parts" -v package="$package" '
    ($1 == "all" || parts == "window") && (package == "" || package == ($3 == "" ? "veskaro" : $3)) { print $2 }' |
  sort
