#!/usr/bin/env python3
"""Measures Sektorskop.exe as a user meets it, under Wine on a private Xvfb:

1. start-up: from just before the program starts until its window is painted
   (the last X DAMAGE inside the window before 300 ms of quiet), against a
   minimal Win32 program to the same end point, in the same Wine session,
   and against the step yardstick of part 4 (the viewer's manifest, list and
   label, and the image, in a window of its own); and the same start in a folder of many images of varied names, against
   the image alone in its folder plus a bare enumeration of the large folder;
2. memory: the peak working set while showing a 144-entry image and after
   stepping through a folder, against the minimal program; the exe's size;
3. Next held down: Return held through a folder of full-size (sparse)
   images, at the usual key repeat, at a fast one, and on to the end; steps
   per second and what is left to do after the key is let go;
4. single Next presses: from each key press to the last drawing in the list,
   against a yardstick that does one ShowImage and one list repaint per press;
5. the C64 views: switching the view (Ctrl+2 and Ctrl+1 in turn) and a Next
   in the C64 view, each from the key press to the last drawing in the list,
   against a Next in the window's own view, all in the viewer.

6. the file view: F3 on a 200-block file (a DEL entry: its hex dump, 6 350 lines) from the
   key press to the last drawing on the screen, against the file view
   yardstick (a bare Win32 program whose F3 reads the same file and puts the
   same strings into an owner-drawn list box of a hidden, owned top-level
   window, which it shows beside its main window) and a Next step from the
   same image to the next one, in turn.
7. the formats: single Next presses through a folder of D81 images and
   through one of zips of D64 images, against the same presses through the
   same D64 images unzipped, each from the key press to the last drawing in
   the list, in blocks that take turns.
8. the disk's map: Ctrl+M on an image beside F3 on its first entry (a
   200-block file's hex dump) in the same viewer, in turn, each from the key
   press to the last drawing on the screen.
9. the find line: Return in the find box over a large folder, the one
   match last, to the hit's caption, against the lister's --find over the
   same folder; and keys typed into the box while a search runs.
10. pictures and machine code: F3 on a Koala picture (its view the picture)
   against F3 on the same bytes as a DEL entry (its view the hex dump), and
   F3 on a 200-block PRG at $C000 (its view the disassembly) against the
   same bytes as a DEL entry, each from the key press to the last drawing
   on the screen, one of each in turn.

Run by scripts/bench-window.sh, which builds everything this needs. Each
figure comes from this one run; the times vary with the machine and its load.
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from xsession import XSession  # noqa: E402  (the X server and Wine session the e2e tests start)

SCREEN = (1024, 768)
MINIMAL_TITLE = "Minimal window"
MINIMAL_CLASS = "WbenchMinimal"
VIEWER_CLASS = "TForm1"
LAST_NOTICE = b"This is last .d64 file! "
IDOK = 1

FULL_SIZE = 174848                 # a 35-track image
TRACK18 = 91392
DISK_NAME = 0x16590
FIRST_DIR_SECTOR = 0x16600
STEP_RE = re.compile(r"STEP (\d{5})")
PAINT_QUIET_MS = 300         # the window is painted once nothing is drawn in it for this long

# X's usual auto-repeat (first repeat after 660 ms, then 25 a second), and a
# fast one that sends keys quicker than the program can take them.
USUAL_REPEAT = (660, 40)
FAST_REPEAT = (250, 2)
FAST_HOLD_S = 5.0
THROUGH_MIN_INTERVAL = 4     # ms: at most 250 presses a second on the way to the end
END_APPROACH = 50            # the last images are stepped through at the usual repeat


def now_ns():
    return time.monotonic_ns()       # CLOCK_MONOTONIC, the clock xwatch prints


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def log(*args):
    print(*args, flush=True)


# ---------------------------------------------------------------- images

def cc1541(path, disk_name, disk_id, entries):
    """A real image made by cc1541; entries are (name, type, blocks)."""
    args = ["cc1541", "-q", "-m", "-n", disk_name, "-i", disk_id]
    for name, kind, blocks in entries:
        args += ["-f", name, "-T", kind, "-B", str(blocks), "-L"]
    path.unlink(missing_ok=True)
    subprocess.run(args + [str(path)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_images(work, count):
    """The 144-entry image (alone in its folder) and a folder of count
    full-size images, disk names STEP 00001 upwards, in name order. They are
    sparse: only the header and the directory sector hold data on disk."""
    start = work / "start"
    steps = work / "steps"
    start.mkdir(parents=True)
    steps.mkdir(parents=True)
    kinds = ["PRG", "SEQ", "USR", "REL", "PRG", "DEL"]
    full = start / "bench144.d64"
    cc1541(full, "bench 144", "bn 2a", [("file %03d" % i, kinds[i % 6], (i * 37) % 700) for i in range(1, 145)])

    template = work / "template.d64"
    cc1541(template, "step 00000", "st 2a", [("prog %d" % i, "PRG", i * 13) for i in range(1, 9)])
    whole = template.read_bytes()
    template.unlink()
    if len(whole) != FULL_SIZE:
        raise RuntimeError("template image: %d bytes" % len(whole))
    data = bytearray(whole[TRACK18:FIRST_DIR_SECTOR + 256])     # the header and the first directory sector
    # Eight entries fill the first directory sector, which ends the chain.
    if data[FIRST_DIR_SECTOR - TRACK18:FIRST_DIR_SECTOR - TRACK18 + 2] != b"\x00\xff":
        raise RuntimeError("template image: the first directory sector does not end the directory")
    for i in range(1, count + 1):
        name = b"STEP %05d" % i
        data[DISK_NAME - TRACK18:DISK_NAME - TRACK18 + 16] = name + b"\xa0" * (16 - len(name))
        with open(steps / ("img%05d.d64" % i), "wb") as f:
            f.seek(TRACK18)
            f.write(data)
            f.truncate(FULL_SIZE)
    return full, steps


def varied_names(count, seed=1541):
    """count different image names of mixed length, letter case, digits and
    blanks, as a collection has them; about one in four ends in .D64."""
    rng = random.Random(seed)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    seen = set()
    while len(seen) < count:
        parts = []
        for _ in range(rng.randint(1, 4)):
            kind = rng.random()
            if kind < 0.55:
                parts.append("".join(rng.choice(letters) for _ in range(rng.randint(1, 12))))
            elif kind < 0.85:
                parts.append(str(rng.randint(0, 10 ** rng.randint(1, 6))))
            else:
                parts.append(rng.choice(["(side A)", "[cr]", "-", "_", "disk"]))
        name = rng.choice([" ", "_", "-", ""]).join(parts) + (".D64" if rng.random() < 0.25 else ".d64")
        if name.lower() not in seen:
            seen.add(name.lower())
            yield name


LAST_NAME = "zzzzzzzzzzzzzzzzzzzz.d64"   # after every varied name


def make_big_folder(work, image, count):
    """A folder of count images of varied names, all empty but the one given
    (copied in, and once more as the last name): only its list costs."""
    big = work / "big"
    big.mkdir(parents=True)
    for name in varied_names(count - 2):
        if name.lower() != image.name.lower():
            (big / name).touch()
    shutil.copy(image, big / image.name)
    shutil.copy(image, big / LAST_NAME)
    return big


# ---------------------------------------------------------------- the desktop and Wine

class Bench:
    def __init__(self, args):
        self.a = args
        self.session = None
        self.programs = []
        self.watches = []
        self.keeper = None

    # -- set-up and clean-up

    def start(self):
        # -noreset: the key repeat set here must outlive the client that set it.
        self.session = XSession(self.a.prefix, SCREEN, xvfb_args=["-noreset"], end_leftover="kill",
                                env=dict(WINEARCH="win32", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"))
        self.env = self.session.env
        log("display %s, Wine prefix %s" % (self.session.display, self.a.prefix))
        # A server that stays up between programs: no start below pays for it.
        self.run(["wineserver", "-p"])
        # No window manager: Wine draws the frames itself, the same for both programs.
        for exe in (self.a.viewer, self.a.minimal, self.a.yardstick, self.a.fileview_yardstick) + (
                (self.a.compare,) if self.a.compare else ()):
            self.run(["wine", "reg", "add", r"HKCU\Software\Wine\AppDefaults\%s\X11 Driver" % exe.name,
                      "/v", "Decorated", "/d", "N", "/f"], timeout=300)
        # Wine's desktop process ends soon after the last program of the session
        # does; a hidden program kept running holds it, so that no measured
        # start pays for starting it again.
        self.keeper = subprocess.Popen(["wine", str(self.a.minimal), "hidden"], env=self.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        time.sleep(2)

    def close(self):
        for w in self.watches:
            w.stop()
        for p in self.programs:
            p.kill()
        if self.keeper and self.keeper.poll() is None:
            self.keeper.kill()
            self.keeper.wait()
        if self.session:
            self.session.close()

    # -- tools

    def run(self, args, check=True, timeout=60):
        return subprocess.run([str(a) for a in args], env=self.env, check=check, timeout=timeout,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")

    def xdo(self, *args):
        self.run(["xdotool"] + list(args))

    def repeat(self, delay_ms, interval_ms):
        out = self.run([self.a.xwatch, "repeat", delay_ms, interval_ms]).split()
        if out[1:] != [str(delay_ms), str(interval_ms)]:
            raise RuntimeError("key repeat not taken: %r" % out)

    def probe(self):
        return json.loads(self.run(["wine", self.a.probe, "state"]))

    def launch(self, exe, args, match, cwd, paint=False):
        p = Program(self, exe, args, match, cwd, paint)
        self.programs.append(p)
        return p

    def watch(self, xid):
        w = Watch(self, xid)
        self.watches.append(w)
        return w

    def memory(self, program, window_class):
        """(VmHWM, VmRSS) of the Wine process in bytes, and what Windows reports."""
        status = {}
        with open("/proc/%d/status" % program.pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmHWM", "VmRSS"):
                    status[key] = int(value.split()[0]) * 1024
        win = json.loads(self.run(["wine", self.a.memory, window_class], check=False))
        return status, win


class Program:
    """A Windows program started by xwatch, which times its windows."""

    def __init__(self, bench, exe, args, match, cwd, paint=False):
        self.bench = bench
        paint_args = ["--paint", str(PAINT_QUIET_MS)] if paint else []
        self.proc = subprocess.Popen(
            [str(bench.a.xwatch), "start", "--match", match] + paint_args + ["--timeout", "120", "--",
             "wine", str(exe)] + list(args),
            cwd=cwd, env=bench.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, errors="replace")
        self.pid = None
        self.map_ms = None
        self.match_ms = None
        self.xid = None
        self.painted_ms = None
        self.damage = []            # (ms, x, y, w, h) inside the window after its map
        self.paints = None
        for line in self.proc.stdout:
            kind, _, rest = line.rstrip("\n").partition(" ")
            if kind == "start":
                self.t0 = int(rest.split()[0])
                self.pid = int(rest.split()[1])
            elif kind == "map" and self.map_ms is None:
                self.map_ms = float(rest.split()[0])
            elif kind == "match":
                ms, xid = rest.split()
                self.match_ms, self.xid = float(ms), xid
                if not paint:
                    break
            elif kind == "damage":
                self.damage.append(tuple(float(x) for x in rest.split()))
            elif kind == "painted":
                ms, _, paints = rest.split()
                self.painted_ms, self.paints = float(ms), int(paints)
                break
            elif kind in ("exited", "timeout"):
                raise RuntimeError("%s: %s before its window showed %r" % (exe.name, line.strip(), match))
        else:
            raise RuntimeError("%s: xwatch ended early" % exe.name)

    def alive(self):
        return self.proc.poll() is None

    def focus(self):
        """The pointer onto the window, then the X focus: as the tests do it."""
        geo = self.bench.run(["xdotool", "getwindowgeometry", "--shell", self.xid])
        g = dict(l.split("=", 1) for l in geo.split() if "=" in l)
        self.bench.xdo("mousemove", str(int(g["X"]) + int(g["WIDTH"]) // 2), str(int(g["Y"]) + 8))
        self.bench.xdo("windowfocus", self.xid)

    def activate(self):
        """focus(), then a click on the caption: with another program's
        window active in the session, Wine takes the X focus alone as no
        change of the active window, and the keys would go nowhere."""
        self.focus()
        self.bench.xdo("click", "1")

    def close(self):
        """Escape, as the user would; killed if that does not end it."""
        if self.alive():
            try:
                self.focus()
                self.bench.xdo("key", "Escape")
                self.proc.wait(15)
            except (subprocess.SubprocessError, KeyError, ValueError):
                pass
        self.kill()

    def kill(self):
        if self.alive():
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(30)
        if self.proc.stdout:
            self.proc.stdout.close()
        if self in self.bench.programs:
            self.bench.programs.remove(self)


class Watch:
    """xwatch names: every caption the window gets, and other windows coming and going."""

    def __init__(self, bench, xid):
        self.bench = bench
        self.proc = subprocess.Popen([str(bench.a.xwatch), "names", xid, "--timeout", "3600"], env=bench.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, errors="replace")
        self.events = []            # (kind, ns, text)
        self.lock = threading.Lock()
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        if not self.ready.wait(20):
            raise RuntimeError("xwatch names did not start")

    def _read(self):
        for line in self.proc.stdout:
            kind, _, rest = line.rstrip("\n").partition(" ")
            ns, _, text = rest.partition(" ")
            if kind == "ready":
                self.first = text
                self.ready.set()
                continue
            if kind in ("name", "map", "unmap"):
                with self.lock:
                    self.events.append((kind, int(ns), text))

    def snapshot(self):
        with self.lock:
            return list(self.events)

    def name_at(self, t):
        """The caption the window had at time t."""
        before = [text for kind, ns, text in self.snapshot() if kind == "name" and ns < t]
        return before[-1] if before else self.first

    def last_name(self):
        with self.lock:
            for kind, _, text in reversed(self.events):
                if kind == "name":
                    return text
        return self.first

    def names_since(self, t):
        return [(ns, text) for kind, ns, text in self.snapshot() if kind == "name" and ns >= t]

    def wait_quiet(self, quiet_s, limit_s):
        """Until nothing happened for quiet_s; the time of the last event (or None)."""
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            ev = self.snapshot()
            last = ev[-1][1] if ev else 0
            if (now_ns() - last) / 1e9 >= quiet_s:
                return last
            time.sleep(0.1)
        return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.thread.join(10)
        if self in self.bench.watches:
            self.bench.watches.remove(self)


# ---------------------------------------------------------------- the measurements

def winpath(p):
    return "Z:" + str(p).replace("/", "\\")


def caption_bytes(state):
    return bytes.fromhex(state["main"]["caption"]) if state and state.get("main") else None


def step_of(text):
    m = STEP_RE.search(text)
    return int(m.group(1)) if m else None


def spread(xs, digits=1):
    """The median and the spread of a sample: "median (p10-p90, min-max, n)"."""
    if not xs:
        return "-"
    q = statistics.quantiles(xs, n=10, method="inclusive") if len(xs) > 1 else [xs[0]] * 9
    f = "%%.%df" % digits
    return (f + " (p10-p90 " + f + "-" + f + ", min-max " + f + "-" + f + ", n=%d)") % (
        median(xs), q[0], q[-1], min(xs), max(xs), len(xs))


def counts(events, whole):
    """Drawings per start: "median (min-max), whole window median"."""
    if not events:
        return "-"
    return "%g (%d-%d), %g of the whole window" % (median(events), min(events), max(events), median(whole))


def drawing(p):
    """What a start drew in its window after the map: the X DAMAGE rectangles
    (one for each time Wine put a piece of the window on the screen), and
    how many of them covered the whole window (the frame and the client
    area together, as an erase or paint of the window itself does)."""
    sizes = [(int(d[3]), int(d[4])) for d in p.damage]
    whole = max(sizes, key=lambda s: s[0] * s[1]) if sizes else None
    return len(sizes), sum(1 for s in sizes if s == whole)


def measure_startup(bench, image, rounds):
    """Start-up to the last paint: from just before the process starts to the
    last drawing inside the window before PAINT_QUIET_MS of quiet. With
    --compare, a second build of the viewer takes its turn as well."""
    viewer_args = [winpath(image)]
    disk = "BENCH 144"

    def start_viewer(exe):
        p = bench.launch(exe, viewer_args, disk, image.parent, paint=True)
        state = bench.probe()
        lines = len(state["main"]["list"]["lines"]) if state.get("main") else -1
        if disk.encode() not in (caption_bytes(state) or b"") or lines != 144:
            raise RuntimeError("%s does not show the image: caption %r, %d lines" %
                               (exe.name, caption_bytes(state), lines))
        p.close()
        return p

    def viewer():
        return start_viewer(bench.a.viewer)

    def compare():
        return start_viewer(bench.a.compare)

    def minimal():
        p = bench.launch(bench.a.minimal, [], MINIMAL_TITLE, image.parent, paint=True)
        p.close()
        return p

    def yardstick():
        # The viewer's manifest (the common controls 6), its list and label,
        # the same image read with ShowImage: what is left of the viewer's
        # window without the rest of it.
        p = bench.launch(bench.a.yardstick, [], disk, image.parent, paint=True)
        p.close()
        return p

    programs = [minimal, viewer, yardstick] + ([compare] if bench.a.compare else [])
    log("\n== 1. start-up until the window is painted: %d rounds each, taking turns ==" % rounds)
    for _ in range(2):                       # warm the caches and the session once
        for f in programs:
            f()
    keys = ("painted", "mapped", "caption", "paints", "events", "whole", "minimal", "minimal_mapped", "yardstick",
            "yardstick_events", "yardstick_whole", "compare", "compare_events", "compare_whole")
    out = {k: [] for k in keys}
    n = len(programs)
    for r in range(rounds):
        for f in programs[r % n:] + programs[:r % n]:
            p = f()
            events, whole = drawing(p)
            if f is viewer:
                out["painted"].append(p.painted_ms)
                out["mapped"].append(p.map_ms)
                out["caption"].append(p.match_ms)
                out["paints"].append(p.paints)
                out["events"].append(events)
                out["whole"].append(whole)
            elif f is minimal:
                out["minimal"].append(p.painted_ms)
                out["minimal_mapped"].append(p.map_ms)
            else:
                name = "yardstick" if f is yardstick else "compare"
                out[name].append(p.painted_ms)
                out[name + "_events"].append(events)
                out[name + "_whole"].append(whole)
            time.sleep(0.3)
        log("  round %2d: viewer mapped %6.1f ms, painted %6.1f ms (%d drawings, %d of the whole window); "
            "minimal mapped %6.1f ms, painted %6.1f ms; yardstick painted %6.1f ms (%d, %d)%s" %
            (r + 1, out["mapped"][-1], out["painted"][-1], out["events"][-1], out["whole"][-1],
             out["minimal_mapped"][-1], out["minimal"][-1], out["yardstick"][-1], out["yardstick_events"][-1],
             out["yardstick_whole"][-1],
             "; compared build painted %6.1f ms (%d, %d)" % (out["compare"][-1], out["compare_events"][-1],
                                                             out["compare_whole"][-1]) if bench.a.compare else ""))
    return out


def measure_big_folder(bench, image, big, rounds):
    """Start-up with the image alone in its folder and with it in a folder of
    many images, in the same Wine session: to the last paint, and until Next
    can go on (the list is ready). The bare enumeration of the large folder
    (FindFirstFileExW/FindNextFileW, timed inside the process) too."""
    names = sum(1 for _ in big.iterdir())
    log("\n== 1b. start-up in a folder of %d images: %d rounds each, alternating ==" % (names, rounds))
    one_image = [winpath(image)]
    big_image = [winpath(big / image.name)]
    big_last = [winpath(big / LAST_NAME)]

    def start(args, cwd):
        p = bench.launch(bench.a.viewer, args, "BENCH 144", cwd, paint=True)
        p.close()
        time.sleep(0.3)
        return p.painted_ms

    def ready(args, cwd):
        """From just before the process starts until the notice that Next
        gives on the last image maps: Next waits for the folder's list. The
        key goes in as soon as the caption shows and a watch of the window
        has started, through one xdotool."""
        p = bench.launch(bench.a.viewer, args, "BENCH 144", cwd)
        watch = bench.watch(p.xid)          # and every other window mapped
        try:
            bench.xdo("mousemove", "--window", p.xid, "40", "8", "windowfocus", p.xid, "key", "Return")
            deadline = time.monotonic() + 60
            maps = []
            while not maps and time.monotonic() < deadline:
                maps = [ns for kind, ns, text in watch.snapshot()
                        if kind == "map" and ns > p.t0 and text.endswith(" Information")]
                time.sleep(0.005)
            if not maps:
                raise RuntimeError("no notice after Next on the last image")
            return (maps[0] - p.t0) / 1e6
        finally:
            watch.stop()
            p.kill()
            time.sleep(0.3)

    start(one_image, image.parent)
    start(big_image, big)
    ready(one_image, image.parent)
    ready(big_last, big)
    one, many, one_ready, many_ready = [], [], [], []
    for r in range(rounds):
        pairs = [(one, start, one_image, image.parent), (many, start, big_image, big),
                 (one_ready, ready, one_image, image.parent), (many_ready, ready, big_last, big)]
        for out, f, args, cwd in (pairs if r % 2 == 0 else pairs[::-1]):
            out.append(f(args, cwd))
        log("  round %2d: painted: one image %7.1f ms, %d images %7.1f ms; Next ready: %7.1f ms, %7.1f ms" %
            (r + 1, one[-1], names, many[-1], one_ready[-1], many_ready[-1]))
    out = bench.run(["wine", bench.a.fill, winpath(big), str(max(rounds, 5))], timeout=600)
    log("  " + out.strip())
    bare = [float(x) for x in re.search(r"bare rounds: ([\d. ]+)", out).group(1).split()]
    return {"one": one, "many": many, "one_ready": one_ready, "many_ready": many_ready, "bare": bare,
            "names": names}


def measure_memory_144(bench, image):
    log("\n== 2. memory ==")
    p = bench.launch(bench.a.viewer, [winpath(image)], "BENCH 144", image.parent)
    time.sleep(1.0)                          # painted and idle
    viewer = bench.memory(p, VIEWER_CLASS)
    p.close()
    q = bench.launch(bench.a.minimal, [], MINIMAL_TITLE, image.parent)
    time.sleep(1.0)
    minimal = bench.memory(q, MINIMAL_CLASS)
    q.close()
    return viewer, minimal


def hold(bench, program, watch, seconds=None, until_step=None, limit_s=900):
    """Return held down for seconds, or until the caption shows until_step
    (or a later one); then let go and wait for the window to settle. Both
    times are taken before xdotool is started: no press comes before down,
    and a step after up may still be one of a press during xdotool's start,
    which counts against the program."""
    program.focus()
    down = now_ns()
    bench.xdo("keydown", "Return")
    try:
        if seconds is not None:
            time.sleep(seconds)
        else:
            end = time.monotonic() + limit_s
            while time.monotonic() < end and (step_of(watch.last_name()) or 0) < until_step:
                time.sleep(0.002)
    finally:
        up = now_ns()
        bench.xdo("keyup", "Return")
    # Left-over presses at the folder's end open and close notices, each close
    # costing Wine about 2 s without a window manager: a minute at most.
    last = watch.wait_quiet(3.0, 60)
    if last is None:
        log("    (still busy a minute after key up)")
        last = watch.snapshot()[-1][1]
    return down, up, last


def report_hold(title, watch, down, up, last, repeat):
    start_step = step_of(watch.name_at(down))
    events = [e for e in watch.snapshot() if e[1] >= down]
    names = [(ns, t) for k, ns, t in events if k == "name"]
    during = [n for n in names if n[0] <= up]
    after = [n for n in names if n[0] > up]
    maps_during = [e for e in events if e[0] == "map" and e[1] <= up]
    maps_after = [e for e in events if e[0] == "map" and e[1] > up]
    held_s = (up - down) / 1e9
    delay, interval = repeat
    presses = 1 + max(0, math.floor((held_s * 1000 - delay) / interval))
    end_step = step_of(names[-1][1]) if names else start_step
    # Every caption set is one step, so the steps went through consecutive
    # images when their number equals the distance covered.
    consecutive = len(names) == end_step - start_step
    per_second = [0] * (int(held_s) + 1)
    for ns, _ in during:
        per_second[min(len(per_second) - 1, int((ns - down) // 1_000_000_000))] += 1
    # The rate once the key repeats: from the first repeated press on.
    rate = (len(during) - 2) / ((during[-1][0] - during[1][0]) / 1e9) if len(during) > 3 else float("nan")
    settled_ms = (last - up) / 1e6 if (last and last > up) else 0.0
    log("\n  %s" % title)
    log("    key repeat: first after %d ms, then every %d ms; held %.2f s: about %d presses" %
        (delay, interval, held_s, presses))
    log("    image %d -> %d: %d steps while held, %d after key up; one step per image, in order: %s" %
        (start_step, end_step, len(during), len(after), "yes" if consecutive else "NO"))
    log("    steps in each second held: " + " ".join(str(n) for n in per_second))
    log("    rate while held: %.1f steps/s" % rate)
    log("    after key up: the last change %.0f ms later (%d caption changes, %d windows opened); "
        "%d windows opened while held" % (settled_ms, len(after), len(maps_after), len(maps_during)))
    return {"held_s": held_s, "presses": presses, "during": len(during), "after": len(after), "rate": rate,
            "settled_ms": settled_ms, "start_step": start_step, "end_step": end_step, "consecutive": consecutive,
            "maps_after": len(maps_after), "maps_during": len(maps_during)}


def msgboxes(state):
    return [d for d in state["dialogs"] if d["kind"] == "msgbox"]


def measure_hold(bench, steps, count, usual_s):
    log("\n== 3. Next held down (Return) in a folder of %d images ==" % count)
    first = steps / "img00001.d64"
    p = bench.launch(bench.a.viewer, [winpath(first)], "STEP 00001", steps)
    log("  start-up in this folder until the first image shows: %.1f ms" % p.match_ms)
    time.sleep(0.5)
    before = bench.memory(p, VIEWER_CLASS)
    watch = bench.watch(p.xid)

    # One press first: the window has the keyboard.
    p.focus()
    t = now_ns()
    bench.xdo("key", "Return")
    deadline = time.monotonic() + 20
    while not any(step_of(n) == 2 for _, n in watch.names_since(t)):
        if time.monotonic() > deadline:
            raise RuntimeError("the viewer did not take the Return key")
        time.sleep(0.05)
    watch.wait_quiet(1.0, 30)
    runs = {}

    # As a user holds the key: the usual repeat.
    bench.repeat(*USUAL_REPEAT)
    runs["usual"] = report_hold("usual repeat, held %g s:" % usual_s, watch,
                                *hold(bench, p, watch, seconds=usual_s), USUAL_REPEAT)

    # Keys quicker than the program takes them: how fast it can go, and how
    # much it has left to do when the key is let go. Held for a fixed time,
    # so that even with nothing done the presses stay short of the end.
    fast_s = min(FAST_HOLD_S, (count - runs["usual"]["end_step"] - 500) * FAST_REPEAT[1] / 1000)
    if fast_s >= 0.5:
        bench.repeat(*FAST_REPEAT)
        runs["fast"] = report_hold("fast repeat, held %.1f s:" % fast_s, watch,
                                   *hold(bench, p, watch, seconds=fast_s), FAST_REPEAT)
    # On through the folder at a rate the program keeps up with (well under
    # what it just managed), and over the last images at the usual repeat,
    # let go when the last image shows.
    interval = USUAL_REPEAT[1]
    managed = runs["fast"]["rate"] if "fast" in runs else float("nan")
    if not math.isnan(managed):
        interval = min(USUAL_REPEAT[1], max(THROUGH_MIN_INTERVAL, math.ceil(1000 / (0.6 * managed))))
    through = (FAST_REPEAT[0], interval)
    if step_of(watch.name_at(now_ns())) < count - 2 * END_APPROACH:
        bench.repeat(*through)
        runs["through"] = report_hold("repeat of %d/s, held until image %d showed:" %
                                      (1000 // interval, count - END_APPROACH), watch,
                                      *hold(bench, p, watch, until_step=count - END_APPROACH), through)
    if step_of(watch.name_at(now_ns())) < count:
        bench.repeat(*USUAL_REPEAT)
        runs["end"] = report_hold("usual repeat, held until the last image showed:", watch,
                                  *hold(bench, p, watch, until_step=count), USUAL_REPEAT)
    bench.repeat(*USUAL_REPEAT)

    state = bench.probe()
    shown = caption_bytes(state) or b""
    lines = len(state["main"]["list"]["lines"])
    boxes = msgboxes(state)
    at_end = (b"STEP %05d" % count) in shown and lines == 8
    log("\n  after letting go at the end: caption %r, %d lines, %d message box(es)" %
        (shown.decode("cp1252", "replace"), lines, len(boxes)))
    left_over = len(boxes)
    while boxes:                                 # presses that were still queued
        bench.run(["wine", bench.a.probe, "press", IDOK], check=False)
        time.sleep(0.5)
        boxes = msgboxes(bench.probe())

    # One more press at the end: the notice, closed with Return as a user would.
    p.focus()
    t = now_ns()
    bench.xdo("key", "Return")
    deadline = time.monotonic() + 20
    while not any(k == "map" for k, ns, _ in watch.snapshot() if ns >= t) and time.monotonic() < deadline:
        time.sleep(0.01)
    maps = [ns for k, ns, _ in watch.snapshot() if k == "map" and ns >= t]
    notice_ms = (maps[0] - t) / 1e6 if maps else float("nan")
    boxes = msgboxes(bench.probe())
    notice = bytes.fromhex(boxes[0]["text"]) if len(boxes) == 1 else None
    log("  one more Return: %s after %.0f ms" % ("the notice %r" % notice.decode("cp1252") if notice else "no notice",
                                                notice_ms))
    if boxes:
        left, top, right, bottom = boxes[0]["rect"]
        bench.xdo("mousemove", str((left + right) // 2), str(top + 8))
        bench.xdo("windowfocus", str(boxes[0]["xid"]))
        bench.xdo("key", "Return")
        deadline = time.monotonic() + 20
        while msgboxes(bench.probe()) and time.monotonic() < deadline:
            time.sleep(0.1)
        log("  Return closed it: %s" % ("yes" if not msgboxes(bench.probe()) else "NO"))
    time.sleep(0.5)
    after = bench.memory(p, VIEWER_CLASS)
    watch.stop()
    p.close()
    return {"runs": runs, "through_interval": interval, "at_end": at_end, "left_over": left_over, "notice": notice,
            "notice_ms": notice_ms}, before, after


def watch_steps(bench, p, name, area, done, size):
    """Presses Next `size` times in the started program `p`, whose window
    shows image done + 1 (its caption "STEP nnnnn"), and closes it: the
    times from each key press to the last drawing in the list `area`."""
    p.focus()
    res = bench.run([bench.a.xwatch, "steps", p.xid, "--count", size, "--area", *area], timeout=3600)
    times = [float(line.split()[3]) for line in res.splitlines() if line.startswith("step ")]
    last = res.splitlines()[-1] if res else ""
    if len(times) != size or "STEP %05d" % (done + size + 1) not in last:
        raise RuntimeError("%s: %d of %d steps, the last %r" % (name, len(times), size, last))
    p.close()
    return times


def measure_steps(bench, steps, count):
    """Next, one press at a time: from the key press (XTEST) to the last
    drawing in the list, for the viewer and for the yardstick (ShowImage and
    one list repaint, nothing else), count steps each, in blocks that take
    turns (each program started afresh at the block's first image), so that
    both meet the same changes of the machine's load."""
    blocks = max(1, min(6, count // 250))
    log("\n== 4. one Next at a time: key press to list painted, %d steps each, in %d blocks taking turns ==" %
        (count, blocks))
    out = {"viewer": [], "yardstick": []}
    area = None
    done = 0
    for b in range(blocks):
        size = (count - done) // (blocks - b)
        first = "img%05d.d64" % (done + 1)
        for name, exe, args in (("viewer", bench.a.viewer, [winpath(steps / first)]),
                                ("yardstick", bench.a.yardstick, [first])):
            p = bench.launch(exe, args, "STEP %05d" % (done + 1), steps)
            time.sleep(0.5)
            if area is None:
                # The yardstick's window is laid out as the viewer's.
                area = list_area(bench)
            out[name] += watch_steps(bench, p, name, area, done, size)
        done += size
        log("  block %d: viewer %s ms; yardstick %s ms" %
            (b + 1, spread(out["viewer"][-size:]), spread(out["yardstick"][-size:])))
    return out


def list_area(bench):
    """The viewer's list on the screen: it fills the top of the client area,
    273 x 257 pixels at 96 dpi."""
    main = bench.probe()["main"]
    x0, y0 = main["origin"]
    return (x0, y0, main["list"]["outer_width"], 257)


def measure_views(bench, steps, count):
    """The C64 views against the own one, in the viewer: a Next in the own
    view, a switch of the view (Ctrl+2 to the C64 upper-case view and Ctrl+1
    back, in turn), and a Next in the C64 view; each from the key press to
    the last drawing in the list, count presses each, in blocks that take
    turns, the viewer started afresh for each."""
    blocks = max(1, min(6, count // 250))
    log("\n== 5. the C64 views: key press to list painted, %d presses each, in %d blocks taking turns ==" %
        (count, blocks))
    kinds = (("next_own", "Return", False, None), ("switch", "ctrl+2,ctrl+1", True, None),
             ("next_c64", "Return", False, "ctrl+2"))
    out = {name: [] for name, *_ in kinds}
    out.update(to_c64=[], to_own=[])
    area = None
    done = 0
    for b in range(blocks):
        size = (count - done) // (blocks - b)
        first = "img%05d.d64" % (done + 1)
        for name, keys, same_name, before in kinds:
            p = bench.launch(bench.a.viewer, [winpath(steps / first)], "STEP %05d" % (done + 1), steps)
            time.sleep(0.5)
            if area is None:
                area = list_area(bench)
            p.focus()
            if before:
                bench.xdo("key", before)
                time.sleep(0.5)
            res = bench.run([bench.a.xwatch, "steps", p.xid, "--count", size, "--area", *area, "--key", keys] +
                            (["--same-name"] if same_name else []), timeout=3600)
            times = [float(line.split()[3]) for line in res.splitlines() if line.startswith("step ")]
            if len(times) != size:
                raise RuntimeError("%s: %d of %d presses" % (name, len(times), size))
            out[name] += times
            if name == "switch":
                out["to_c64"] += times[0::2]
                out["to_own"] += times[1::2]
            p.close()
        done += size
        log("  block %d: %s" % (b + 1, "; ".join("%s %s ms" % (n, spread(out[n][-size:])) for n, *_ in kinds)))
    return out


def make_file_view_images(work, count):
    """count images, disk names STEP 00001 upwards, each with one file of 200
    blocks first (a PRG's bytes loaded at $C000, in a DEL entry, so that its
    view is the hex dump, where a PRG's is its machine code; the yardstick
    adds the PRG's load address line) and a few small files after it."""
    folder = work / "fileview"
    folder.mkdir(parents=True)
    payload = work / "prg200.bin"
    rng = random.Random(1541)
    # 200 blocks of 254 bytes, the load address first.
    payload.write_bytes(b"\x00\xc0" + bytes(rng.randrange(256) for _ in range(200 * 254 - 2)))
    template = work / "fileview-template.d64"
    template.unlink(missing_ok=True)
    subprocess.run(["cc1541", "-q", "-n", "step 00000", "-i", "fv 2a", "-f", "big prg", "-T", "DEL", "-w", str(payload),
                    "-f", "small", "-T", "SEQ", "-B", "1", "-L", str(template)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    whole = bytearray(template.read_bytes())
    template.unlink()
    for i in range(1, count + 1):
        name = b"STEP %05d" % i
        whole[DISK_NAME:DISK_NAME + 16] = name + b"\xa0" * (16 - len(name))
        (folder / ("img%05d.d64" % i)).write_bytes(whole)
    return folder


def timed_f3(bench, p, keys, what, key="F3"):
    """F3 (or another key that opens a window) in the program's window after
    the keys (the entry to view), from the key press to the last drawing
    anywhere on the screen (the new window appears beside the main one);
    then Escape to the new window, which has the keyboard, and Wine's pause
    after a hidden window waited out."""
    screen = ("0", "0", str(SCREEN[0]), str(SCREEN[1]))
    p.activate()
    if keys:
        bench.xdo("key", *keys)
    time.sleep(0.3)
    res = bench.run([bench.a.xwatch, "steps", p.xid, "--count", 1, "--area", *screen, "--key", key, "--same-name"],
                    check=False, timeout=60)
    times = [float(line.split()[3]) for line in res.splitlines() if line.startswith("step ")]
    if len(times) != 1:
        raise RuntimeError("%s %s: %r" % (key, what, res))
    bench.xdo("key", "Escape")
    time.sleep(3)
    return times[0]


def measure_file_view(bench, work, rounds):
    """F3 on the first entry, a 200-block PRG, from the key press to the last
    drawing anywhere on the screen (the view's window appears beside the
    main one), in the viewer and in the file view yardstick (the same file's
    reads and strings in an owner-drawn list box of a hidden, owned
    top-level window, shown the same way), and a Next in the viewer from
    that image to the next one, to the last drawing in the same way. In
    turn, one press at a time, each view closed by Escape (and Wine's pause
    after a window is hidden waited out) before the next press. With
    --compare, the other build then takes the same turns with the
    yardstick (their main windows would cover each other's)."""
    log("\n== 6. the file view: F3 on a 200-block file in the viewer and in the yardstick, and a Next step, "
        "%d rounds taking turns ==" % rounds)
    folder = make_file_view_images(work, rounds + 1)
    first = folder / "img00001.d64"
    screen = ("0", "0", str(SCREEN[0]), str(SCREEN[1]))
    yardstick = bench.launch(bench.a.fileview_yardstick, [winpath(first)], "STEP 00001", folder)
    out = {"view": [], "yardstick": [], "next": []}

    def f3(name, p, i, into):
        into.append(timed_f3(bench, p, [] if name == "yardstick" else ["Home"], "in the %s, round %d" % (name, i + 1)))

    # The viewer and the yardstick in turn, and a Next in the viewer.
    viewer = bench.launch(bench.a.viewer, [winpath(first)], "STEP 00001", folder)
    time.sleep(0.5)
    for i in range(rounds):
        f3("view", viewer, i, out["view"])
        f3("yardstick", yardstick, i, out["yardstick"])
        viewer.activate()
        res = bench.run([bench.a.xwatch, "steps", viewer.xid, "--count", 1, "--area", *screen], timeout=60)
        times = [float(line.split()[3]) for line in res.splitlines() if line.startswith("step ")]
        if len(times) != 1 or "STEP %05d" % (i + 2) not in res:
            raise RuntimeError("Next, round %d: %r" % (i + 1, res))
        out["next"] += times
        log("  round %2d: view %.1f ms; yardstick %.1f ms; next %.1f ms" %
            (i + 1, out["view"][-1], out["yardstick"][-1], out["next"][-1]))
    viewer.activate()
    viewer.close()
    # The other build's main window stands where the viewer's did: it takes
    # its turns with the yardstick once the viewer has gone.
    if bench.a.compare:
        out["compare"], out["compare_yardstick"] = [], []
        other = bench.launch(bench.a.compare, [winpath(first)], "STEP 00001", folder)
        time.sleep(0.5)
        for i in range(rounds):
            f3("compared build", other, i, out["compare"])
            f3("yardstick", yardstick, i, out["compare_yardstick"])
            log("  round %2d: compared build %.1f ms; yardstick %.1f ms" %
                (i + 1, out["compare"][-1], out["compare_yardstick"][-1]))
        other.activate()
        other.close()
    yardstick.activate()
    yardstick.close()
    log("  " + "; ".join("%s: %s ms" % (n, spread(out[n])) for n in out))
    return out


def measure_map(bench, work, rounds):
    """The disk's map (Ctrl+M) of an image beside the file view of its first
    entry (F3 on a 200-block file, its hex dump of 6 350 lines), in the same
    viewer on the same image, each from the key press to the last drawing
    anywhere on the screen (the window appears beside the main one), taking
    turns, one press at a time; each window is closed by Escape (and Wine's
    pause after a window is hidden waited out) before the next press. The
    first press of each opens the window its program made hidden after its
    first paint, as every later one does."""
    log("\n== 8. the disk's map: Ctrl+M beside F3 on a 200-block PRG in the same viewer, %d rounds taking turns ==" %
        rounds)
    folder = make_file_view_images(work / "map", 1)
    first = folder / "img00001.d64"
    out = {"map": [], "view": []}
    viewer = bench.launch(bench.a.viewer, [winpath(first)], "STEP 00001", folder)
    time.sleep(0.5)

    def press(name, key, i):
        # The first entry selected.
        out[name].append(timed_f3(bench, viewer, ["Home"], "in the viewer, round %d" % (i + 1), key))

    for i in range(rounds):
        press("map", "ctrl+m", i)
        press("view", "F3", i)
        log("  round %2d: map %.1f ms; file view %.1f ms" % (i + 1, out["map"][-1], out["view"][-1]))
    viewer.activate()
    viewer.close()
    log("  " + "; ".join("%s: %s ms" % (n, spread(out[n])) for n in out))
    return out


def koala_like(rng):
    """A Koala Painter file: $6000, a bitmap of rings, screen and colour
    bytes of every colour, a black background (10 003 bytes)."""
    bitmap = bytearray(8000)
    for cell in range(1000):
        cx, cy = cell % 40, cell // 40
        for row in range(8):
            b = 0
            for px in range(4):
                d = math.hypot(cx * 4 + px - 80, (cy * 8 + row - 100) * 0.5)
                b = b << 2 | int(d / 6) % 4
            bitmap[cell * 8 + row] = b
    screen = bytes(rng.randrange(256) for _ in range(1000))
    colour = bytes(rng.randrange(16) for _ in range(1000))
    return b"\x00\x60" + bytes(bitmap) + screen + colour + b"\x00"


def make_look_image(work):
    """One image: a Koala picture as a PRG and its bytes as a DEL entry, then
    a 200-block PRG at $C000 and its bytes as a DEL entry."""
    rng = random.Random(64)
    koala = work / "koala.prg"
    koala.write_bytes(koala_like(rng))
    code = work / "code200.prg"
    code.write_bytes(b"\x00\xc0" + bytes(rng.randrange(256) for _ in range(200 * 254 - 2)))
    folder = work / "look"
    folder.mkdir(parents=True)
    image = folder / "look.d64"
    subprocess.run(["cc1541", "-q", "-n", "look", "-i", "lk 2a", "-f", "koala", "-w", str(koala),
                    "-f", "koala bytes", "-T", "DEL", "-w", str(koala), "-f", "code", "-w", str(code),
                    "-f", "code bytes", "-T", "DEL", "-w", str(code), str(image)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return image


def measure_look(bench, work, rounds):
    """F3 on each entry of the look image in turn (the picture, its bytes'
    hex dump, the machine code, its bytes' hex dump), from the key press to
    the last drawing anywhere on the screen, each view closed by Escape and
    Wine's pause after it waited out before the next press, as in part 6."""
    log("\n== 10. pictures and machine code: F3 on a Koala picture and on its bytes' hex dump, on a 200-block "
        "program's machine code and on its bytes' hex dump, %d rounds taking turns ==" % rounds)
    image = make_look_image(work)
    kinds = (("picture", 0), ("picture_hex", 1), ("code", 2), ("code_hex", 3))
    out = {name: [] for name, _ in kinds}
    viewer = bench.launch(bench.a.viewer, [winpath(image)], "LOOK", image.parent)
    time.sleep(0.5)
    for i in range(rounds):
        for name, row in kinds:
            out[name].append(timed_f3(bench, viewer, ["Home"] + ["Down"] * row, "on the %s, round %d" % (name, i + 1)))
        log("  round %2d: %s" % (i + 1, "; ".join("%s %.1f ms" % (n, out[n][-1]) for n, _ in kinds)))
    viewer.activate()
    viewer.close()
    log("  " + "; ".join("%s: %s ms" % (n, spread(out[n])) for n in out))
    return out


def image_like(rng, size):
    """Bytes as the files of an image have them: runs of zeros, repeated
    sectors, text and noise (what deflate packs as it packs real disks)."""
    out = bytearray()
    while len(out) < size:
        kind, n = rng.randrange(4), rng.randrange(256, 8192)
        if kind == 0:
            out += bytes(n)
        elif kind == 1:
            out += rng.randbytes(256) * (n // 256 + 1)
        elif kind == 2:
            out += b"10 PRINT \"HELLO\":GOTO 10\r" * (n // 25 + 1)
        else:
            out += rng.randbytes(n)
    return out[:size]


def make_format_images(work, count):
    """count images of each kind, their disk names STEP 00001 upwards, each
    with eight entries in its first directory sector: d64/ (full D64 images,
    their other tracks image-like bytes), zip/ (each of those alone in a
    zip, deflated as zip does), d81/ (D81 images as cc1541 writes them,
    sparse: only track 40, the header, BAM and directory, holds data)."""
    import zipfile
    folders = {kind: work / kind for kind in ("d64", "zip", "d81")}
    for f in folders.values():
        f.mkdir(parents=True)
    entries = [("prog %d" % i, "PRG", i * 13) for i in range(1, 9)]
    template = work / "template.d64"
    cc1541(template, "step 00000", "st 2a", entries)
    d64 = bytearray(template.read_bytes())
    template.unlink()
    content = image_like(random.Random(1541), FULL_SIZE)
    d64[:TRACK18] = content[:TRACK18]
    d64[TRACK18 + 19 * 256:] = content[TRACK18 + 19 * 256:]
    d81_template = work / "template.d81"
    cc1541(d81_template, "step 00000", "st 3d", entries)
    track40 = bytearray(d81_template.read_bytes()[39 * 40 * 256:40 * 40 * 256])
    d81_template.unlink()
    for i in range(1, count + 1):
        name = b"STEP %05d" % i
        padded = name + b"\xa0" * (16 - len(name))
        d64[DISK_NAME:DISK_NAME + 16] = padded
        (folders["d64"] / ("img%05d.d64" % i)).write_bytes(d64)
        with zipfile.ZipFile(folders["zip"] / ("img%05d.zip" % i), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("img%05d.d64" % i, bytes(d64))
        track40[4:20] = padded
        with open(folders["d81"] / ("img%05d.d81" % i), "wb") as f:
            f.seek(39 * 40 * 256)
            f.write(track40)
            f.truncate(819200)
    return folders


def measure_formats(bench, work, count):
    """Next, one press at a time, as in part 4: through D81 images, through
    zips of D64 images and through the same D64 images unzipped, count steps
    each, in blocks that take turns, the viewer started afresh for each."""
    blocks = max(1, min(6, count // 250))
    log("\n== 7. one Next at a time onto a D81, a zipped D64 and the same D64 unzipped: %d steps each, in %d blocks"
        " taking turns ==" % (count, blocks))
    folders = make_format_images(work, count + 1)
    out = {kind: [] for kind in folders}
    area = None
    done = 0
    for b in range(blocks):
        size = (count - done) // (blocks - b)
        for kind, folder in folders.items():
            first = folder / ("img%05d.%s" % (done + 1, kind))
            p = bench.launch(bench.a.viewer, [winpath(first)], "STEP %05d" % (done + 1), folder)
            time.sleep(0.5)
            if area is None:
                area = list_area(bench)
            out[kind] += watch_steps(bench, p, kind, area, done, size)
        done += size
        log("  block %d: %s" % (b + 1, "; ".join("%s %s ms" % (k, spread(out[k][-size:])) for k in folders)))
    return out


def make_find_folder(work, count):
    """A folder of count images for the find line: count - 1 names (img000001.d64
    on) of one image with eight files none of which matches, hard links to
    it (of a copy of it for each 60 000), and last in name order an image
    that holds TOOLS 4711. The links cost no disk: only the reading of each
    image counts, the same for the viewer and the lister."""
    folder = work / "find"
    folder.mkdir(parents=True)
    plain = work / "find-plain.d64"
    cc1541(plain, "find plain", "fp 2a", [("prog %d" % i, "PRG", 1) for i in range(1, 9)])
    source = plain
    for i in range(1, count):
        if i % 60000 == 0:          # a file system's limit of links to one file (ext4: 65 000)
            source = work / ("find-plain-%d.d64" % i)
            shutil.copy(plain, source)
        os.link(source, folder / ("img%06d.d64" % i))
    cc1541(folder / "zz hit.d64", "find hit", "fh 2a", [("prog 1", "PRG", 1), ("tools 4711", "PRG", 3)])
    return folder


def measure_find(bench, folder, rounds, presses):
    """The find line over the large folder, in turns with the lister:
    from the press of Return in the find line (the viewer on the folder's
    first image, the folder listed) to the caption of the one image with a
    match, the last; and the lister's --find over the same folder, from just
    before its process starts to its first byte of output (the image's
    path line). Then, while a search of the whole folder for a name no image
    has runs, single key presses typed into the find box (a letter and
    BackSpace in turn), each from the press to the last drawing of the box,
    against the same presses with no search running."""
    names = sum(1 for _ in folder.iterdir())
    log("\n== 9. the find line over %d images: %d rounds, in turns with the lister; %d key presses ==" %
        (names, rounds, presses))
    first = folder / "img000001.d64"
    out = {"viewer": [], "lister": [], "idle": [], "searching": [], "names": names, "searched_all": True}

    def lister():
        t0 = now_ns()
        p = subprocess.Popen(["wine", str(bench.a.lister), "--find", "tools*", winpath(folder)], env=bench.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        got = p.stdout.read(1)
        t1 = now_ns()
        rest = p.stdout.read()
        p.wait(600)
        if not (got + rest).startswith(b"==> ") or b"zz hit.d64" not in got + rest:
            raise RuntimeError("the lister found %r" % (got + rest)[:200])
        return (t1 - t0) / 1e6

    def open_find(p):
        p.focus()
        bench.xdo("key", "ctrl+f")
        time.sleep(0.3)
        main = bench.probe()["main"]
        x0, y0 = main["origin"]
        edit = main["find"]["place"]
        return main, (x0, y0, main["list"]["outer_width"], 213), (x0 + edit[0], y0 + edit[1], edit[2] - edit[0],
                                                                   edit[3] - edit[1])

    def viewer(measure_keys):
        p = bench.launch(bench.a.viewer, [winpath(first)], "FIND PLAIN", folder)
        try:
            time.sleep(6)       # the start's listing of the folder, beside the window, is in place
            _, list_box, edit_box = open_find(p)
            bench.xdo("type", "tools*")
            time.sleep(0.3)
            res = bench.run([bench.a.xwatch, "steps", p.xid, "--count", 1, "--area", *list_box, "--wait", 600],
                            timeout=900)
            line = [l for l in res.splitlines() if l.startswith("step ")]
            if not line or "FIND HIT" not in line[0]:
                raise RuntimeError("the find line did not show the hit: %r" % res)
            found = float(line[0].split()[2])
            if measure_keys:
                keys = ["--key", "x,BackSpace", "--same-name", "--quiet", "15"]
                idle = bench.run([bench.a.xwatch, "steps", p.xid, "--count", presses, "--area", *edit_box] + keys,
                                 timeout=600)
                out["idle"] += [float(l.split()[3]) for l in idle.splitlines() if l.startswith("step ")]
                # A search of the whole folder (backward from the last image) for a name no image has.
                bench.xdo("key", "ctrl+f")     # which selects the box's text
                bench.xdo("type", "nowhere")
                bench.xdo("key", "shift+Return")
                time.sleep(0.3)
                busy = bench.run([bench.a.xwatch, "steps", p.xid, "--count", presses, "--area", *edit_box] + keys,
                                 timeout=600)
                out["searching"] += [float(l.split()[3]) for l in busy.splitlines() if l.startswith("step ")]
                status = bytes.fromhex(bench.probe()["main"]["find_status"]["text"])
                if not status.startswith(b"Searching"):
                    out["searched_all"] = False     # the search ended before the presses did
                log("    status after the presses: %s" % status.decode("cp1252", "replace"))
            return found
        finally:
            p.kill()
            time.sleep(0.3)

    lister()
    viewer(False)
    for r in range(rounds):
        order = [("lister", lambda: lister()), ("viewer", lambda: viewer(r == 0))]
        for name, f in (order if r % 2 == 0 else order[::-1]):
            out[name].append(f())
        log("  round %2d: the find line's first hit %8.1f ms; the lister's first line %8.1f ms" %
            (r + 1, out["viewer"][-1], out["lister"][-1]))
    return out


def mb(n):
    return n / (1024 * 1024)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--viewer", type=Path, required=True)
    ap.add_argument("--probe", type=Path, required=True)
    ap.add_argument("--minimal", type=Path, required=True)
    ap.add_argument("--yardstick", type=Path, required=True)
    ap.add_argument("--fileview-yardstick", type=Path, required=True)
    ap.add_argument("--compare", type=Path, help="another build of the viewer, started in turn with the others in"
                    " the start-up part (say, the build before a change)")
    ap.add_argument("--fill", type=Path, required=True, help="fill_names_bench.exe")
    ap.add_argument("--lister", type=Path, required=True, help="sektorskop-list.exe")
    ap.add_argument("--memory", type=Path, required=True)
    ap.add_argument("--xwatch", type=Path, required=True)
    ap.add_argument("--prefix", type=Path, required=True)
    ap.add_argument("--work", type=Path, required=True, help="a scratch folder, removed at the end")
    ap.add_argument("--rounds", type=int, default=12)
    ap.add_argument("--images", type=int, default=10001, help="images of the folder that Next steps through")
    ap.add_argument("--names", type=int, default=100000, help="images of the large folder")
    ap.add_argument("--steps", type=int, default=10000, help="single Next steps timed")
    ap.add_argument("--hold", type=float, default=10.0, help="seconds Return is held at the usual repeat")
    ap.add_argument("--fileview", type=int, default=40, help="rounds of F3 in the viewer and the yardstick")
    ap.add_argument("--formats", type=int, default=1500, help="Next steps timed onto each kind of image of part 7")
    ap.add_argument("--map", type=int, default=20, help="rounds of Ctrl+M and F3 in the viewer")
    ap.add_argument("--find-images", type=int, default=100000, help="images of the find line's folder (part 9)")
    ap.add_argument("--find-rounds", type=int, default=5, help="rounds of the find line and the lister")
    ap.add_argument("--find-keys", type=int, default=60, help="key presses timed with and without a search")
    ap.add_argument("--look", type=int, default=30, help="rounds of F3 on each entry of part 10")
    ap.add_argument("--smoke", action="store_true", help="every part, briefly: a check that the bench runs")
    ap.add_argument("--parts", default="startup,folder,memory,hold,steps,views,fileview,formats,map,find,look",
                    help="the parts to run, comma-separated (default: all)")
    a = ap.parse_args()
    if a.smoke:
        a.rounds, a.images, a.names, a.steps, a.hold, a.fileview, a.formats, a.map = 2, 40, 300, 20, 1.0, 2, 20, 2
        a.find_images, a.find_rounds, a.find_keys = 20000, 1, 6
        a.look = 2
    for f in (a.viewer, a.probe, a.minimal, a.yardstick, a.fileview_yardstick, a.fill, a.lister, a.memory,
              a.xwatch) + ((a.compare,) if a.compare else ()):
        if not f.is_file():
            sys.exit("window_bench: %s is missing" % f)
    for tool in ("Xvfb", "xdotool", "wine", "wineserver", "cc1541"):
        if not shutil.which(tool):
            sys.exit("window_bench: %s is missing: run scripts/setup.sh" % tool)

    parts = set(a.parts.split(","))
    unknown = parts - {"startup", "folder", "memory", "hold", "steps", "views", "fileview", "formats", "map", "find", "look"}
    if unknown:
        sys.exit("window_bench: no part %s" % ", ".join(sorted(unknown)))
    count = max(a.images, a.steps + 1) if parts & {"hold", "steps", "views"} else 2
    shutil.rmtree(a.work, ignore_errors=True)
    a.work.mkdir(parents=True)

    bench = Bench(a)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        log("making the images: one of 144 entries, %d full-size sparse ones, a folder of %d names ..." %
            (count, a.names))
        full, steps = make_images(a.work, count)
        big = make_big_folder(a.work, full, a.names) if "folder" in parts else None
        bench.start()
        startup = measure_startup(bench, full, a.rounds) if "startup" in parts else None
        folder = measure_big_folder(bench, full, big, a.rounds) if "folder" in parts else None
        mem144, mem_min = measure_memory_144(bench, full) if "memory" in parts else (None, None)
        held, mem_before, mem_after = (measure_hold(bench, steps, count, a.hold) if "hold" in parts
                                       else (None, None, None))
        single = measure_steps(bench, steps, a.steps) if "steps" in parts else None
        views = measure_views(bench, steps, a.steps) if "views" in parts else None
        fileview = measure_file_view(bench, a.work, a.fileview) if "fileview" in parts else None
        formats = measure_formats(bench, a.work, a.formats) if "formats" in parts else None
        diskmap = measure_map(bench, a.work, a.map) if "map" in parts else None
        find = (measure_find(bench, make_find_folder(a.work, a.find_images), a.find_rounds, a.find_keys)
                if "find" in parts else None)
        look = measure_look(bench, a.work, a.look) if "look" in parts else None
    finally:
        bench.close()
        shutil.rmtree(a.work, ignore_errors=True)

    size = a.viewer.stat().st_size
    log("\n================ summary ================")
    if startup:
        p_med, b_med = median(startup["painted"]), median(startup["minimal"])
        log("start-up, from just before the process starts to the last drawing in the window before %d ms of quiet"
            " (X DAMAGE); medians of %d, taking turns, in one Wine session:" % (PAINT_QUIET_MS, a.rounds))
        log("  Sektorskop.exe, 144-entry image painted: %s ms" % spread(startup["painted"]))
        log("    (its window mapped: %.1f ms, caption set: %.1f ms; paints after the map: %s)" %
            (median(startup["mapped"]), median(startup["caption"]),
             " ".join(str(n) for n in startup["paints"])))
        log("  minimal Win32 window painted:            %s ms" % spread(startup["minimal"]))
        log("  step yardstick (the viewer's manifest, list and label, one ShowImage) painted: %s ms; "
            "ratio to the minimal window %.2f; the viewer to it %.2f" %
            (spread(startup["yardstick"]), median(startup["yardstick"]) / b_med, p_med / median(startup["yardstick"])))
        log("  ratio painted / minimal painted: %.2f (target <= 1.20); per round pairs: %s" %
            (p_med / b_med, spread([v / m for v, m in zip(startup["painted"], startup["minimal"])])))
        log("  drawings in the window per start (X DAMAGE rectangles after the map; of the whole window):"
            " viewer %s; yardstick %s" % (counts(startup["events"], startup["whole"]),
                                          counts(startup["yardstick_events"], startup["yardstick_whole"])))
        log("  the viewer / the yardstick per round: %s" %
            spread([v / y for v, y in zip(startup["painted"], startup["yardstick"])], 2))
        if a.compare:
            c_med = median(startup["compare"])
            log("  compared build %s painted: %s ms; its drawings %s; the viewer / it %.2f (per round: %s);"
                " it / the yardstick %.2f" %
                (a.compare, spread(startup["compare"]), counts(startup["compare_events"], startup["compare_whole"]),
                 p_med / c_med, spread([v / c for v, c in zip(startup["painted"], startup["compare"])], 2),
                 c_med / median(startup["yardstick"])))
    if folder:
        one, many, bare = median(folder["one"]), median(folder["many"]), median(folder["bare"])
        log("start-up in a folder of %d images, same end point: %s ms; image alone in its folder: %s ms;" %
            (folder["names"], spread(folder["many"]), spread(folder["one"])))
        log("  bare enumeration of the large folder: %s ms" % spread(folder["bare"]))
        log("  ratio large / (alone + bare enumeration): %.2f (target <= 1.15)" % (many / (one + bare)))
        one_r, many_r = median(folder["one_ready"]), median(folder["many_ready"])
        log("  until Next can go on (the notice on the last image maps): large folder %s ms; alone %s ms" %
            (spread(folder["many_ready"]), spread(folder["one_ready"])))
        log("  ratio large / (alone + bare enumeration): %.2f (target <= 1.15)" % (many_r / (one_r + bare)))
    if mem144:
        (vs, vw), (ms, mw) = mem144, mem_min
        log("memory (VmHWM of the Wine process = Windows' peak working set):")
        log("  Sektorskop.exe showing 144 entries: peak %.1f MiB (Windows: %.1f MiB), now %.1f MiB" %
            (mb(vs["VmHWM"]), mb(vw.get("peak_working_set", 0)), mb(vs["VmRSS"])))
        log("  minimal Win32 window:               peak %.1f MiB (Windows: %.1f MiB)" %
            (mb(ms["VmHWM"]), mb(mw.get("peak_working_set", 0))))
    if held:
        log("  %d-image folder: peak %.1f MiB at its first image, %.1f MiB after stepping through it" %
            (count, mb(mem_before[0]["VmHWM"]), mb(mem_after[0]["VmHWM"])))
    log("exe size: %d bytes = %.0f KB (target <= 640 KB)" % (size, size / 1024))
    if held:
        log("Next held down over %d full-size images (%s):" % (count, "every step one image, in order" if all(
            r["consecutive"] for r in held["runs"].values()) else "STEPS SKIPPED OR REPEATED"))
        names = {"usual": "usual repeat, %gs" % a.hold, "fast": "fast repeat (500/s)",
                 "through": "on through (%d/s)" % (1000 // max(1, held["through_interval"])), "end": "usual, to the end"}
        for key, r in held["runs"].items():
            log("  %-22s %5d presses, %5d steps while held (%5.1f/s); after key up %3d steps, %d windows, "
                "settled after %4.0f ms" % (names[key] + ":", r["presses"], r["during"], r["rate"], r["after"],
                                             r["maps_after"], r["settled_ms"]))
        log("  ended on the last image with its list: %s; message boxes from left-over presses: %d" %
            ("yes" if held["at_end"] else "NO", held["left_over"]))
    if single:
        v, y = single["viewer"], single["yardstick"]
        q = lambda xs: statistics.quantiles(xs, n=10, method="inclusive")[-1] if len(xs) > 1 else xs[0]
        log("one Next at a time, key press to the last drawing in the list, %d steps:" % a.steps)
        log("  Sektorskop.exe: median %.2f ms, p90 %.2f ms" % (median(v), q(v)))
        log("  yardstick (ShowImage + one list repaint): median %.2f ms, p90 %.2f ms" % (median(y), q(y)))
        log("  ratio: median %.2f, p90 %.2f (target <= 1.00)" % (median(v) / median(y), q(v) / q(y)))
    if views:
        q = lambda xs: statistics.quantiles(xs, n=10, method="inclusive")[-1] if len(xs) > 1 else xs[0]
        own = views["next_own"]
        log("the C64 views, key press to the last drawing in the list, %d presses each:" % a.steps)
        for name, title in (("next_own", "Next, own view"), ("switch", "view switch (Ctrl+2 / Ctrl+1)"),
                            ("next_c64", "Next, C64 view")):
            xs = views[name]
            log("  %-32s median %.2f ms, p90 %.2f ms; to Next in the own view: median %.2f, p90 %.2f%s" %
                (title + ":", median(xs), q(xs), median(xs) / median(own), q(xs) / q(own),
                 "" if name == "next_own" else " (target <= 1.10)"))
        log("    the switch to the C64 view alone: median %.2f ms; back to the own view: median %.2f ms" %
            (median(views["to_c64"]), median(views["to_own"])))
    if fileview:
        v, y, n = fileview["view"], fileview["yardstick"], fileview["next"]
        log("the file view of a 200-block file (6 350 lines of hex dump), F3 to the last drawing on the screen, %d rounds:" %
            len(v))
        log("  viewer: median %.2f ms (%s); yardstick: median %.2f ms (%s); a Next: median %.2f ms (%s)" %
            (median(v), spread(v), median(y), spread(y), median(n), spread(n)))
        log("  ratio viewer / yardstick: median %.2f, per round %s (target <= 1.20)" %
            (median(v) / median(y), spread([a / b for a, b in zip(v, y)], 2)))
        log("  in Next steps: viewer %.2f, yardstick %.2f" % (median(v) / median(n), median(y) / median(n)))
        if "compare" in fileview:
            c, cy = fileview["compare"], fileview["compare_yardstick"]
            log("  compared build, in turn with the yardstick after the viewer's rounds: median %.2f ms (%s);"
                " the yardstick then %.2f ms; ratio %.2f, per round %s" %
                (median(c), spread(c), median(cy), median(c) / median(cy), spread([a / b for a, b in zip(c, cy)], 2)))
    if formats:
        q = lambda xs: statistics.quantiles(xs, n=10, method="inclusive")[-1] if len(xs) > 1 else xs[0]
        base = formats["d64"]
        log("one Next at a time onto each kind of image, key press to the last drawing in the list, %d steps each:" %
            a.formats)
        for kind, title, target in (("d64", "a D64", ""), ("d81", "a D81", " (target <= 1.10)"),
                                    ("zip", "a zipped D64", " (target <= 1.50)")):
            xs = formats[kind]
            log("  onto %-14s median %.2f ms, p90 %.2f ms; to a D64: median %.2f, p90 %.2f%s" %
                (title + ":", median(xs), q(xs), median(xs) / median(base), q(xs) / q(base), target))
    if find:
        q = lambda xs: statistics.quantiles(xs, n=10, method="inclusive")[-1] if len(xs) > 1 else xs[0]
        v, l = find["viewer"], find["lister"]
        log("the find line over %d images, the one hit last: Return to its caption %s ms; the lister's --find, "
            "process start to its first line, %s ms" % (find["names"], spread(v), spread(l)))
        log("  ratio find line / lister: median %.2f, per round %s (target <= 1.20)" %
            (median(v) / median(l), spread([a / b for a, b in zip(v, l)], 2)))
        i, b = find["idle"], find["searching"]
        if b:
            log("  a key typed into the find box, press to its last drawing: no search %.2f ms (p90 %.2f, max %.2f);"
                " while a search runs %.2f ms (p90 %.2f, max %.2f); %d of %d within 16 ms (target: all)%s" %
                (median(i), q(i), max(i), median(b), q(b), max(b), sum(1 for x in b if x <= 16.0), len(b),
                 "" if find["searched_all"] else "; THE SEARCH ENDED BEFORE THE PRESSES DID"))
    if look:
        log("pictures and machine code, F3 to the last drawing on the screen, %d rounds:" % len(look["picture"]))
        for name, base, title in (("picture", "picture_hex", "a Koala picture"),
                                  ("code", "code_hex", "a 200-block program's machine code")):
            v, h = look[name], look[base]
            log("  %s: median %.2f ms (%s); the same bytes' hex dump: median %.2f ms (%s)" %
                (title, median(v), spread(v), median(h), spread(h)))
            log("    ratio: median %.2f, per round %s%s" % (median(v) / median(h), spread([x / y for x, y in zip(v, h)], 2),
                                                       " (target <= 2.00)" if name == "picture" else ""))

    if diskmap:
        m, v = diskmap["map"], diskmap["view"]
        log("the disk's map of the image (Ctrl+M) beside the file view of its 200-block PRG (F3), each to the last"
            " drawing on the screen, %d rounds:" % len(m))
        log("  map: median %.2f ms (%s); file view: median %.2f ms (%s)" % (median(m), spread(m), median(v), spread(v)))
        log("  ratio map / file view: median %.2f, per round %s (target <= 2.00)" %
            (median(m) / median(v), spread([a / b for a, b in zip(m, v)], 2)))


if __name__ == "__main__":
    main()
