#!/usr/bin/env bash
# Makes the release archive for Windows users:
#   scripts/release.sh [BUILD_DIR]
# Cross-builds Sektorskop.exe and sektorskop-list.exe as a static Release
# build without the tests in BUILD_DIR (default build/release) and packs
# BUILD_DIR/Sektorskop-<version>-win32.zip (the version from ui/Version.h)
# with the read-me, the licences and SHA256SUMS.txt, and the archive's own
# sum beside it in Sektorskop-<version>-win32.zip.sha256.
# The same commit gives the same bytes: the time in the archive is the
# commit's (or SOURCE_DATE_EPOCH), and the programs hold no build paths and
# no link time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ $# -gt 1 ]; then
  echo "usage: $0 [BUILD_DIR]" >&2
  exit 2
fi
build=$(realpath -m -- "${1:-build/release}")

bash scripts/setup.sh
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || {
    echo "release: not a git checkout: set SOURCE_DATE_EPOCH to the time of the sources" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: warning: the sources differ from the last commit; the archive is not that commit's" >&2
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DSK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target release
