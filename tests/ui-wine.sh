#!/usr/bin/env bash
# Runs a window test under Wine without any screen: a prefix of its own whose
# graphics driver is Wine's null driver, so windows exist, take the focus and
# get their messages with no X display.
#   SK_UI_LOCALE  a Unix locale to run in (such as ja_JP.UTF-8), which gives
#                 Wine its ANSI code page; made beside the prefix on first use
set -euo pipefail
root=${SK_UI_PREFIX:?SK_UI_PREFIX names the folder of the window tests\' prefix}
if [ -n "${SK_UI_LOCALE:-}" ]; then
  locales="$root/locale"
  if [ ! -d "$locales/$SK_UI_LOCALE" ]; then
    mkdir -p "$locales"
    exec 8>"$locales.lock"
    flock 8
    if [ ! -d "$locales/$SK_UI_LOCALE" ]; then
      # ja_JP.UTF-8: the source ja_JP in the character set UTF-8.
      localedef -c -i "${SK_UI_LOCALE%%.*}" -f "${SK_UI_LOCALE#*.}" "$locales/$SK_UI_LOCALE" >/dev/null 2>&1 || true
      [ -d "$locales/$SK_UI_LOCALE" ] || { echo "ui-wine: cannot make the locale $SK_UI_LOCALE (package locales)" >&2; exit 1; }
    fi
    flock -u 8
  fi
  export LOCPATH=$locales LC_ALL=$SK_UI_LOCALE
fi
SK_WINE_PREFIX="$root/wineprefix" SK_WINE_GRAPHICS=null exec "$(dirname "$0")/../scripts/wine-run.sh" "$@"
