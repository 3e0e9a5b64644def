#!/usr/bin/env bash
# Runs a window test under Wine without any screen: a prefix of its own whose
# graphics driver is Wine's null driver, so windows exist, take the focus and
# get their messages with no X display. Made on first use; concurrent callers
# wait for it.
set -euo pipefail
root=${SK_UI_PREFIX:?SK_UI_PREFIX names the folder of the window tests\' prefix}
export WINEPREFIX="$root/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/.sk-ready" ]; then
  mkdir -p "$root"
  exec 9>"$root/prefix.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.sk-ready" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    # The driver is chosen when the session starts: end the one wineboot began.
    wineserver -w || true
    touch "$WINEPREFIX/.sk-ready"
  fi
  flock -u 9
fi
exec wine "$@"
