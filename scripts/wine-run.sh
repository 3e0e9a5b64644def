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
    # A Windows machine has MS Sans Serif, Fixedsys and Marlett (the caption
    # buttons); this Wine does not load Debian's copies unless they are in the
    # prefix's font folder. Comic Sans MS is not free: a condensed face of
    # about its width stands in.
    cp -n /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    DISPLAY= wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Comic Sans MS' /d 'DejaVu Sans Condensed' /f >/dev/null 2>&1 || true
    # Wine draws the window frames itself, as Windows does: under a bare X
    # server with no window manager the windows would have none.
    DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.sk-ready"
  fi
  flock -u 9
fi
exec wine "$@"
