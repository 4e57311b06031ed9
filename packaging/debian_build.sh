#!/usr/bin/env bash
# Builds the Debian packages of the committed tree as a distribution's
# packager would: a clone of it in a scratch directory, packaging/debian/ as
# its debian/, `dpkg-buildpackage -us -uc -b` (the tests run by
# dh_auto_test), then lintian on the result with every tag shown. Fails on a
# build failure or on an error or warning tag beyond those of a first upload
# (initial-upload-closes-no-bugs: no bug report to close).
# DEB_BUILD_OPTIONS is passed on (noopt, nocheck, ...).
# Usage: packaging/debian_build.sh OUT_DIR; the .deb files, the .changes and
# lintian.log are left in OUT_DIR.
set -euo pipefail
out=$(realpath -m "$1")
source=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Open to all: a test run as root runs the programs as another user.
chmod 755 "$scratch"
git clone -q --no-local "$source" "$scratch/zent"
cp -r "$scratch/zent/packaging/debian" "$scratch/zent/debian"
cmp "$scratch/zent/debian/copyright" "$scratch/zent/packaging/copyright" ||
  { echo "packaging/debian/copyright differs from packaging/copyright"; exit 1; }
# The package's version is the project's, with a Debian revision.
version=$(sed -n 's/^project(zent VERSION \([0-9.]*\).*/\1/p' "$scratch/zent/CMakeLists.txt")
changelog_version=$(dpkg-parsechangelog -l "$scratch/zent/debian/changelog" -S Version)
[[ -n $version && $changelog_version == "$version"-* ]] ||
  { echo "debian/changelog is at $changelog_version, the project at $version"; exit 1; }
mkdir -p "$out"
(cd "$scratch/zent" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 ||
  { tail -n 80 "$out/build.log"; echo "dpkg-buildpackage failed (log: $out/build.log)"; exit 1; }
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
cp "$scratch"/*.deb "$scratch"/*.changes "$scratch"/*.buildinfo "$out"/
changes=$(ls "$out"/*.changes)
# lintian exits with 1 when it reports tags, which are judged below; more
# is a failure of its own.
status=0
lintian --info --display-info --pedantic --display-experimental "$changes" >"$out/lintian.log" 2>&1 ||
  status=$?
((status <= 1)) || { cat "$out/lintian.log"; echo "lintian failed ($status)"; exit 1; }
grep -v '^running with root' "$out/lintian.log" | grep -E '^[EWIPX]: ' || echo "no tags"
if grep -E '^[EW]: ' "$out/lintian.log" | grep -vq ' initial-upload-closes-no-bugs'; then
  echo "lintian reports errors or warnings"
  exit 1
fi
