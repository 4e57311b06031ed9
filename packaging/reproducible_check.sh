#!/usr/bin/env bash
# Makes a package of a configured build directory twice, with what
# reproducibility testing varies changed between the two, and compares the
# bytes:
#   deb BUILD_DIR  the Debian package under umask 022 and 002;
#   zip BUILD_DIR  the Windows ZIP with the programs linked again at another
#                  time and SOURCE_DATE_EPOCH, and cpack run in two time zones.
set -euo pipefail
kind=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $kind in
  deb)
    pattern='zent_*.deb'
    first() { (umask 022 && cd "$build" && cpack -G DEB) >/dev/null; }
    second() { (umask 002 && cd "$build" && cpack -G DEB) >/dev/null; }
    ;;
  zip)
    pattern='zent-*-win64.zip'
    first() { (cd "$build" && TZ=UTC cpack -G ZIP) >/dev/null; }
    second() {
      rm -f "$build"/zent.exe "$build"/unzent.exe
      sleep 2
      SOURCE_DATE_EPOCH=1 cmake --build "$build" --target zent unzent >/dev/null
      (cd "$build" && TZ=Pacific/Kiritimati cpack -G ZIP) >/dev/null
    }
    ;;
  *) echo "usage: $0 deb|zip BUILD_DIR" >&2; exit 64 ;;
esac
rm -f "$build"/$pattern
first
for package in "$build"/$pattern; do mv "$package" "$scratch/"; done
second
for package in "$scratch"/$pattern; do
  cmp "$package" "$build/$(basename "$package")" ||
    { echo "$(basename "$package") differs between the two runs"; exit 1; }
  echo "$(basename "$package"): the same bytes"
done
