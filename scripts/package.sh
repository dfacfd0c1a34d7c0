#!/usr/bin/env bash
# Builds the Debian package build/quenvar_<version>_amd64.deb from the build tree
# (building only what the package holds) and runs lintian on it when present.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QUENVAR_BUILD_DIR:-build}
scripts/build.sh --target quenvar datashezhi quenvar-demo buding packaging_files
rm -f "$BUILD_DIR"/quenvar_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD_DIR"/quenvar_*_amd64.deb)
if command -v lintian >/dev/null 2>&1; then
  # Errors fail the build of the package; warnings are shown.
  lintian --fail-on error "$DEB" || exit 1
fi
echo "$DEB"
