#!/usr/bin/env bash
# Measures the real Windows program under Wine, on a private Xvfb display:
#   scripts/bench-window.sh [--rounds N] [--images N] [--names N] [--steps N] [--hold S] [--formats N]
#                           [--viewer EXE] [--compare EXE]
#                           [--parts startup,folder,memory,hold,steps,views,fileview,formats,map,find,look]
#                           [--fileview N] [--map N] [--find-images N] [--find-rounds N] [--find-keys N]
#                           [--look N] [--smoke]
# 1. start-up until the window is painted (the last X DAMAGE inside it before
#    300 ms of quiet, from just before the process starts), showing a
#    144-entry image, against a minimal Win32 window program started the same
#    way in the same Wine session, and against the step yardstick of part 4
#    (N rounds each, taking turns; medians, spread and their ratios); the
#    same start in a folder of --names images (default
#    100 000, varied names) against the image alone in its folder plus the
#    bare enumeration of the large folder, both to the last paint and until
#    Next can go on (the notice that Next gives on the folder's last image);
# 2. peak memory showing that image and after stepping through a folder,
#    against the minimal program; the size of Sektorskop.exe;
# 3. Return held down through a folder of --images full-size (sparse) images
#    (default 10 001): for S seconds at the usual key repeat, 5 s at a fast
#    one, on to the end; steps per second, and what is left after key up;
# 4. --steps single Next presses (default 10 000), each timed from the key
#    press to the last drawing in the list, against a yardstick program that
#    does one ShowImage and one list repaint per press (median and p90), in
#    blocks that take turns;
# 5. the C64 views: --steps view switches (Ctrl+2 and Ctrl+1 in turn) and
#    --steps Next presses in the C64 view, against Next in the own view,
#    each from the key press to the last drawing in the list;
# 6. the file view: --fileview presses of F3 on a 200-block file (its hex
#    dump of 6 350 lines, a DEL entry), each from the key press to the last drawing on
#    the screen, against the file view yardstick (a bare Win32 program whose
#    F3 reads the same file and shows the same strings in an owner-drawn
#    list box of a hidden, owned top-level window) and a Next step, in turn.
# 7. the formats: --formats Next presses (default 1 500) onto D81 images and
#    onto zips of D64 images, against the same presses onto the same D64
#    images unzipped, in blocks that take turns.
# 8. the disk's map: --map presses of Ctrl+M (default 20) on an image and of
#    F3 on its first entry, a 200-block PRG, in the same viewer in turn, each
#    from the key press to the last drawing on the screen.
# 9. the find line over a folder of --find-images images (default 100 000,
#    hard links of one image, the one match last): from Return to the hit's
#    caption, in turns with the lister's --find over the same folder to its
#    first line; and keys typed into the find box while a search runs,
#    each to its drawing, against the same keys with no search.
# 10. pictures and machine code: --look rounds (default 30) of F3 on a Koala
#     picture, on the same bytes as a DEL entry (the hex dump), on a 200-block
#     program at $C000 (its machine code) and on its bytes as a DEL entry, in
#     turn, each to the last drawing on the screen.
# Builds build/wbench-win (Release, as scripts/run.sh) with the Windows
# helpers in bench/win, and the native X watcher in build/wbench-native, all
# with CMake; --viewer measures another build of the program instead, and
# --compare EXE starts another build (say, the one before a change) in turn
# with the others in parts 1 and 6, side by side. Part 1 also counts the drawings
# each start puts in its window (X DAMAGE rectangles, and how many of them
# cover the whole window). The
# generated images are removed at the end. Takes about 20 minutes; --smoke
# runs every part briefly (under two minutes), to see that the bench works.
# Not part of the test command. The times vary from machine to machine and
# with the machine's load: compare the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh >/dev/null
build=$root/build/wbench-win
cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j8 --target Sektorskop sk_probe step_yardstick fileview_yardstick fill_names_bench \
  minimal_window memory_counters sektorskop-list >/dev/null
native=$root/build/wbench-native
cmake -S . -B "$native" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DSK_SANITIZE=OFF -DSK_FUZZ=OFF \
  -DSK_XWATCH=ON >/dev/null
cmake --build "$native" -j8 --target xwatch >/dev/null

viewer=$(find "$build/ui" -name Sektorskop.exe -type f | head -n 1)
probe=$(find "$build/tests" -name probe.exe -type f | head -n 1)
[ -n "$viewer" ] && [ -n "$probe" ] || { echo "bench-window: Sektorskop.exe or probe.exe was not built" >&2; exit 1; }

# The Wine prefix of this build folder, made on first use, and made anew when
# the script that sets it up has changed since: the numbers are those of the
# prefix every other run gets.
if [ -e "$build/wineprefix/.sk-ready" ] && [ scripts/wine-run.sh -nt "$build/wineprefix/.sk-ready" ]; then
  WINEPREFIX=$build/wineprefix wineserver -k 2>/dev/null || true
  rm -rf "$build/wineprefix"
fi
SK_BUILD_DIR=$build scripts/wine-run.sh winepath -w / >/dev/null 2>&1

exec python3 bench/win/window_bench.py \
  --viewer "$viewer" --probe "$probe" \
  --minimal "$build/bench/minimal_window.exe" --memory "$build/bench/memory_counters.exe" \
  --xwatch "$native/bench/xwatch" --yardstick "$build/bench/step_yardstick.exe" \
  --fileview-yardstick "$build/bench/fileview_yardstick.exe" --fill "$build/bench/fill_names_bench.exe" \
  --lister "$build/tools/sektorskop-list.exe" \
  --prefix "$build/wineprefix" --work "$build/bench-window-work" "$@"
