#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix inside the build folder
# (never ~/.wine). The prefix is made on first use; concurrent callers wait.
set -euo pipefail
build_dir=${SK_BUILD_DIR:-$PWD}
# ctest runs tests from inside the build tree: climb to the folder with CMakeCache.txt.
while [ ! -f "$build_dir/CMakeCache.txt" ] && [ "$build_dir" != / ]; do build_dir=$(dirname "$build_dir"); done
[ -f "$build_dir/CMakeCache.txt" ] || build_dir=${SK_BUILD_DIR:-$PWD}
export WINEPREFIX="$build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/.sk-ready" ]; then
  mkdir -p "$WINEPREFIX"
  exec 9>"$build_dir/wineprefix.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.sk-ready" ]; then
    DISPLAY= wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.sk-ready"
  fi
  flock -u 9
fi
exec wine "$@"
