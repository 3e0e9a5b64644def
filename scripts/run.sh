#!/usr/bin/env bash
# Builds Sektorskop and starts it under Wine:
#   scripts/run.sh [IMAGE]
# It shows IMAGE, or the first image of the sample folder build/samples.
# Without a display (no DISPLAY set) it starts a private Xvfb, saves a
# screenshot to build/screenshot.png and tells how to look and to type keys.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
# The same build folder and settings as the test command.
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release -DSK_WERROR=ON >/dev/null
cmake --build build/win -j"$(nproc)" --target Sektorskop
# The program this build made, where the build says it put it (the folder
# holds other copies, such as the release test's).
exe=$(cat "$root/build/win/viewer-path.txt" 2>/dev/null || true)
[ -f "$exe" ] || { echo "run: Sektorskop.exe was not built" >&2; exit 1; }

bash scripts/make-samples.sh build/samples
export SK_BUILD_DIR=$root/build/win
wine_run=$root/scripts/wine-run.sh

if [ $# -ge 1 ]; then
  image=$(realpath -m -- "$1")
else
  # The first one in the viewer's own order: names compared without regard to case.
  image=$(find "$root/build/samples" -maxdepth 1 -iname '*.d64' -printf '%f\n' | sort -f | head -n 1)
  image=$root/build/samples/$image
fi
# Wine prints the Windows path with a CR line end.
winimage=$("$wine_run" winepath -w "$image" 2>/dev/null | tr -d '\r')

xvfb_pid=
viewer_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    # Wine's helper processes linger a few seconds on the display: let them go first.
    WINEPREFIX=$SK_BUILD_DIR/wineprefix timeout 15 wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$number
  echo "run: no display set; started Xvfb on $DISPLAY"
fi

echo "run: $exe \"$winimage\""
"$wine_run" "$exe" "$winimage" &
viewer_pid=$!

if [ -n "$xvfb_pid" ]; then
  shot=$root/build/screenshot.png
  for _ in $(seq 1 60); do
    xdotool search --class 'sektorskop' >/dev/null 2>&1 && break
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.5
  done
  sleep 2   # let it paint
  import -window root "$shot"
  echo "run: screenshot of $DISPLAY saved to $shot"
  echo "run: to look again:   DISPLAY=$DISPLAY import -window root $shot"
  # Xvfb has no window manager to give the window the keyboard: xdotool does.
  echo "run: to press a key:  DISPLAY=$DISPLAY xdotool search --onlyvisible --class sektorskop windowfocus key Return"
  echo "run:                  (Return: Next, alt+b: Back, alt+o: Open, Escape: quit)"
  echo "run: stop with Ctrl-C or Escape"
fi
set +e
wait "$viewer_pid"
rc=$?
viewer_pid=
exit $rc
