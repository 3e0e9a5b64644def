#!/usr/bin/env bash
# Runs a window test under Wine without any screen: a prefix of its own whose
# graphics driver is Wine's null driver, so windows exist, take the focus and
# get their messages with no X display.
set -euo pipefail
root=${SK_UI_PREFIX:?SK_UI_PREFIX names the folder of the window tests\' prefix}
SK_WINE_PREFIX="$root/wineprefix" SK_WINE_GRAPHICS=null exec "$(dirname "$0")/../scripts/wine-run.sh" "$@"
