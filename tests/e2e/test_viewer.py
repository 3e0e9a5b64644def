#!/usr/bin/env python3
"""End-to-end tests of Sektorskop.exe: the real program under Wine on a private
Xvfb display, driven by real key presses and mouse clicks (xdotool), observed
from outside by probe.exe, which reads the windows through window messages.

Every expectation is computed here from the bytes of the images, by the rules
the viewer's user relies on, and compared byte for byte with what the windows
show.

Environment (set by ctest; see tests/e2e.cmake):
  SK_VIEWER      Sektorskop.exe         SK_PROBE    probe.exe
  SK_LISTER      sektorskop-list.exe of the same build
  SK_STANDIN     a stand-in DLL that leaves a marker file when it is loaded
  SK_BUILD_DIR   the build folder (Wine prefix, work files, screenshots)
  SK_SOURCE_DIR  the source tree (scripts/wine-run.sh, scripts/make-samples.sh)
"""

import gzip
import json
import os
import shutil
import subprocess
import sys
import time
import unittest
import zipfile
from pathlib import Path

from xsession import XSession

VIEWER = Path(os.environ.get("SK_VIEWER", "Sektorskop.exe")).resolve()
PROBE = Path(os.environ.get("SK_PROBE", "probe.exe")).resolve()
STANDIN = Path(os.environ.get("SK_STANDIN", "standin.dll")).resolve()
LISTER = Path(os.environ.get("SK_LISTER", "sektorskop-list.exe")).resolve()
BUILD = Path(os.environ.get("SK_BUILD_DIR", ".")).resolve()
SOURCE = Path(os.environ.get("SK_SOURCE_DIR", Path(__file__).resolve().parents[2])).resolve()
WINE_RUN = SOURCE / "scripts" / "wine-run.sh"
WORK = BUILD / "e2e-work"
SHOTS = BUILD / "e2e-shots"
SCREEN = (1024, 768)

STEP = 45        # seconds for one visible change (a closing window stalls Wine ~2 s)
START = 90       # seconds for a viewer start

WS_VSCROLL, WS_THICKFRAME, WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU, WS_DISABLED = (
    0x00200000, 0x00040000, 0x00010000, 0x00020000, 0x00080000, 0x08000000)
IDC_LISTBOX1, IDC_LABEL1, IDC_IMAGE1 = 101, 102, 103
IDC_NEXT, IDC_OPEN, IDC_BACK, IDC_EXIT = 111, 112, 113, 114

LAST_NOTICE = b"This is last .d64 file! "
FIRST_NOTICE = b"This is first .d64 file!"
ABOUT_CAPTION = b"Try to find a secrets here..."


# ---------------------------------------------------------------- what the viewer should show

TYPES = [b"del", b"seq", b"prg", b"usr", b"rel"]


def entry_line(e):
    size = str(e[30] | e[31] << 8).encode().rjust(3)
    t, mark = (e[2] - 0x80) % 256, b" "
    if t > 4:
        t, mark = (e[2] - 0xC0) % 256, b"<"
    kind = TYPES[t] if t <= 4 else b"???"   # never made by these tests
    return size + b'  "' + e[5:21] + b'"  ' + kind + mark


def read_image(data):
    """(caption, lines, error) as the reader leaves them; None for what it never reached."""
    if len(data) < 0x165A2 + 5:
        return None, None, b"Read beyond end of file."
    caption = b' "' + data[0x16590:0x165A0] + b'"  ' + data[0x165A2:0x165A7]
    lines, pos = [], 0x16600
    for _ in range(256):
        for i in range(8):
            e = data[pos + 32 * i:pos + 32 * i + 32]
            if len(e) < 32:
                return caption, lines, b"Read beyond end of file."
            if i == 0:
                link = e[0], e[1]
            if e[2]:
                lines.append(entry_line(e))
        pos = 0x16500 + 256 * link[1]
        if link == (0, 255):
            return caption, lines, None
    raise AssertionError("test image with a looping directory")


def centred(name):
    """Centred in the label as the viewer centres: lengths count characters, not bytes."""
    return " " * max(0, 15 - len(name) // 2) + name


def display_name(path, extension=".d64"):
    """The label's text for a path, the format's extension in its place."""
    name = path.rsplit("\\", 1)[-1]
    dot = name.rfind(".")
    if dot >= 0:
        name = name[:dot] + name[dot + 4:]
    return centred(name + extension)


def winpath(p):
    """Windows form of a Unix path: Wine's drive Z: is the Unix root."""
    return "Z:" + str(p).replace("/", "\\")


# The extensions of the samples of other formats than the D64 (a name of none
# is read as a D64).
OTHER_FORMATS = (".d71", ".d81", ".g64")


def unpacked(archive, member):
    """The member of a sample archive (a zip's, or a gzip's one), written out
    once to a file of its own."""
    path = WORK / "unpacked" / archive.name / member
    if not path.exists():
        path.parent.mkdir(parents=True, exist_ok=True)
        if archive.suffix.lower() == ".zip":
            with zipfile.ZipFile(archive) as z:
                path.write_bytes(z.read(member))
        else:
            path.write_bytes(gzip.decompress(archive.read_bytes()))
    return path


def shown(path, label_from):
    """Expected (caption, lines, label, error) after opening the image at path;
    label_from is the text the viewer builds the label from. A D64's come
    from the reading above; another format's, and an archive member's (path
    is then (archive, member)), from what the lister prints of the image."""
    member = None
    if isinstance(path, tuple):
        path, member = path
    if not Path(path).exists():
        return None, None, None, b"File not found."
    # The extension as the viewer reads it: trailing dots and spaces passed over.
    extension = Path(Path(path).name.rstrip(". ")).suffix.lower()
    if member is None and extension not in OTHER_FORMATS:
        caption, lines, error = read_image(Path(path).read_bytes())
        return caption, lines, display_name(label_from), error
    image = Path(path) if member is None else unpacked(Path(path), member)
    listed = DESKTOP.wine([str(LISTER), winpath(image)]).split(b"\n")[:-1]
    if member is None:
        label = display_name(label_from, extension)
    else:
        label = centred(Path(path).name + ": " + member[:-4] + member[-4:].lower())
    return listed[0], listed[1:], label, None


# ---------------------------------------------------------------- Xvfb, Wine and the probe

class Desktop(XSession):
    """A private X server and the Wine prefix of the build."""

    def __init__(self):
        for tool in ("Xvfb", "xdotool", "import"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing: run scripts/setup.sh")
        # Wine takes Unix names and arguments in the locale's character set:
        # UTF-8, so that every name arrives whole (the ANSI code page stays 1252).
        super().__init__(BUILD / "wineprefix", SCREEN,
                         env=dict(SK_BUILD_DIR=str(BUILD), LC_ALL="C.UTF-8", LANG="C.UTF-8"))
        try:
            # The first call makes the prefix if there is none yet.
            self.wine([str(PROBE), "state"], timeout=300)
        except BaseException:
            self.close()
            raise

    def run(self, args, timeout=STEP, check=True):
        return super().run(args, timeout=timeout, check=check)

    def wine(self, args, timeout=STEP):
        return self.run([str(WINE_RUN)] + args, timeout=timeout)

    def xdo(self, *args):
        self.run(["xdotool"] + [str(a) for a in args])

    def screenshot(self, name, rect):
        SHOTS.mkdir(parents=True, exist_ok=True)
        left, top, right, bottom = rect
        self.run(["import", "-window", "root", "-crop",
                  "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage",
                  str(SHOTS / name)])


class State:
    """One look at the viewer's windows, texts as bytes."""

    def __init__(self, raw):
        self.raw = raw
        self.main = raw["main"]
        self.about = raw["about"]
        self.dialogs = raw["dialogs"]

    @staticmethod
    def b(h):
        return None if h is None else bytes.fromhex(h)

    @property
    def caption(self):
        return self.b(self.main["caption"])

    @property
    def lines(self):
        return [self.b(x) for x in self.main["list"]["lines"]]

    @property
    def label(self):
        """The label's text (a file name: Unicode)."""
        return self.b(self.main["label"]["utf8"]).decode()

    def boxes(self, kind="msgbox"):
        return [d for d in self.dialogs if d["kind"] == kind]

    @property
    def box(self):
        """(caption, text) of the one message box, or None."""
        boxes = self.boxes()
        return (self.b(boxes[0]["caption"]), self.b(boxes[0]["text"])) if len(boxes) == 1 else None

    @property
    def about_open(self):
        return bool(self.about and self.about["visible"])

    def summary(self):
        if not self.main:
            return "no main window"
        return "caption=%r label=%r lines=%d boxes=%r about=%s" % (
            self.caption, self.label, len(self.lines),
            [(self.b(d["caption"]), self.b(d["text"])) for d in self.dialogs], self.about_open)


DESKTOP = None


def setUpModule():
    global DESKTOP
    for f in (VIEWER, PROBE):
        if not f.is_file():
            raise RuntimeError(f"{f} is not built")
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    subprocess.run([str(SOURCE / "scripts" / "make-samples.sh"), str(WORK / "samples")],
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    DESKTOP = Desktop()


def tearDownModule():
    if DESKTOP:
        DESKTOP.close()


class ViewerTest(unittest.TestCase):
    """Each test starts the viewer afresh; a test that leaves it running has it killed."""

    maxDiff = None

    def setUp(self):
        self.proc = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(10)
            # A killed viewer leaves its windows to the wineserver for a moment.
            self.wait_for(lambda s: not s.main, "the killed viewer's windows to go", STEP)

    # -- driving

    def start(self, args, cwd, viewer=VIEWER, env=None):
        self.proc = subprocess.Popen([str(WINE_RUN), str(viewer)] + list(args), cwd=cwd,
                                     env=dict(DESKTOP.env, **(env or {})), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def state(self):
        out = DESKTOP.wine([str(PROBE), "state"])
        return State(json.loads(out))

    def wait_for(self, cond, what, timeout=STEP):
        deadline = time.monotonic() + timeout
        while True:
            s = self.state()
            try:
                ok = cond(s)
            except (TypeError, KeyError, IndexError):
                ok = False
            if ok:
                return s
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}; last: {s.summary()}")
            time.sleep(0.2)

    def stays(self, cond, what, seconds=2.0):
        """For keys that must do nothing: the state keeps holding for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertTrue(cond(self.state()), what)
            time.sleep(0.2)

    def focus(self, win):
        """Gives a window the keyboard: pointer onto it, then the X focus."""
        left, top, right, bottom = win["rect"]
        DESKTOP.xdo("mousemove", (left + right) // 2, top + 8)
        DESKTOP.xdo("windowfocus", win["xid"])

    def keys(self, win, *keys):
        self.focus(win)
        DESKTOP.xdo("key", "--delay", 80, *keys)

    def click(self, win, control):
        left, top, right, bottom = control["place"]
        x0, y0 = win["origin"]
        DESKTOP.xdo("mousemove", x0 + (left + right) // 2, y0 + (top + bottom) // 2)
        DESKTOP.xdo("click", 1)

    def close_box(self, s, text):
        """Closes the message box showing text with Return, as the user would."""
        box = s.boxes()[0]
        self.keys(box, "Return")
        return self.wait_for(lambda s: not s.boxes(), f"the box {text!r} to close")

    # -- checking

    def assert_shows(self, s, path, label_from):
        caption, lines, label, error = shown(path, label_from)
        self.assertEqual(s.caption, caption, f"caption for {path}")
        self.assertEqual(s.lines, lines, f"list for {path}")
        self.assertEqual(s.label, label, f"label for {path}")
        return error

    def open_at(self, path, label_from, timeout=STEP):
        """Waits until the image at path is on screen (and its error box, if it has one)."""
        caption, lines, label, error = shown(path, label_from)
        s = self.wait_for(lambda s: s.main and (s.caption, len(s.lines), s.label) ==
                          (caption, len(lines), label) and (error is None or s.box),
                          f"{path} to be shown", timeout)
        self.assert_shows(s, path, label_from)
        if error:
            self.assertEqual(s.box, (b"Sektorskop", error))
        else:
            self.assertEqual(s.boxes(), [])
        return s

    def wait_exit(self):
        self.assertEqual(self.proc.wait(STEP), 0)


def samples():
    """The samples in the order the viewer visits them (case-insensitive): each
    image's path, and in each archive's place its image members as (archive,
    member), in their name order."""
    steps = []
    for p in sorted((WORK / "samples").iterdir(), key=lambda p: p.name.lower()):
        if p.suffix.lower() == ".zip":
            with zipfile.ZipFile(p) as z:
                steps += [(p, n) for n in sorted(z.namelist(), key=str.lower) if n.lower().endswith(".d64")]
        elif p.suffix.lower() == ".gz":
            steps.append((p, p.name[:-3]))
        else:
            steps.append(p)
    return steps


def d64_samples():
    """The sample D64 images in the viewer's order."""
    return [p for p in samples() if isinstance(p, Path) and p.suffix.lower() == ".d64"]


def name_of(step):
    """The text a step's label is made from: an image's name (a member's
    label is the archive's and the member's)."""
    return step.name if isinstance(step, Path) else None


class Expectations(unittest.TestCase):
    """The rules the expectations are computed by, on the examples users know."""

    def test_display_names(self):
        for path, want in (
            ("C:\\disks\\GAMES.D64", " " * 11 + "GAMES.d64"),
            ("GAMES.d64", " " * 11 + "GAMES.d64"),
            ("C:\\disks\\games.d64 ", " " * 10 + "games .d64"),
            ("my.disk.D64", " " * 10 + "my.disk.d64"),
            ("x.d6", " " * 13 + "x.d64"),
            ("GAMES", " " * 11 + "GAMES.d64"),
            ("a" * 26 + ".d64", "a" * 26 + ".d64"),
            ("C:\\Łukasz\\ゲーム.D64", " " * 12 + "ゲーム.d64"),
        ):
            self.assertEqual(display_name(path), want, path)

    def test_entry_lines(self):
        entry = bytearray(32)
        entry[5:21] = b"GAME" + b"\xa0" * 12
        for type_byte, size, want in (
            (0x82, 17, b' 17  "GAME' + b"\xa0" * 12 + b'"  prg '),
            (0xC2, 17, b' 17  "GAME' + b"\xa0" * 12 + b'"  prg<'),
            (0x80, 0, b'  0  "GAME' + b"\xa0" * 12 + b'"  del '),
            (0xC4, 65535, b'65535  "GAME' + b"\xa0" * 12 + b'"  rel<'),
        ):
            entry[2], entry[30], entry[31] = type_byte, size & 255, size >> 8
            self.assertEqual(entry_line(bytes(entry)), want)


class BrowseFolder(ViewerTest):
    def test_start_with_path_then_next_and_back_through_the_folder(self):
        images = samples()
        self.assertGreaterEqual(len(images), 5)
        first = images[0]
        self.assertIn(" ", first.name)      # passed as one parameter: Wine quotes it
        self.start([winpath(first)], cwd=WORK)
        # The command line start builds the label from the joined parameters and their space.
        s = self.open_at(first, winpath(first) + " ", START)
        main = s.main

        with self.subTest("window"):
            self.assertEqual(main["client"], [273, 379])
            style = main["style"]
            self.assertFalse(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), "sizable or maximizable")
            self.assertTrue(style & WS_MINIMIZEBOX and style & WS_SYSMENU)
            left, top, right, bottom = main["rect"]
            self.assertLessEqual(abs((left + right) - SCREEN[0]), 2, "centred across")
            self.assertLessEqual(abs((top + bottom) - SCREEN[1]), 2, "centred down")
            controls = {
                "label": (main["label"], "Static", None, [8, 272, 265, 289]),
                "picture": (main["image"], None, None, [117, 312, 150, 345]),
                "Next": (main["buttons"][str(IDC_NEXT)], "Button", b"&Next", [168, 304, 251, 329]),
                "Open": (main["buttons"][str(IDC_OPEN)], "Button", b"&Open", [16, 344, 97, 369]),
                "Back": (main["buttons"][str(IDC_BACK)], "Button", b"&Back", [16, 304, 97, 329]),
                "Exit": (main["buttons"][str(IDC_EXIT)], "Button", b"&Exit", [168, 344, 251, 369]),
            }
            for name, (c, cls, text, place) in controls.items():
                self.assertIsNotNone(c, name)
                self.assertTrue(c["visible"], name)
                self.assertEqual(c["place"], place, name)
                if cls:
                    self.assertEqual(c["class"], cls, name)
                if text:
                    self.assertEqual(State.b(c["text"]), text, name)
            self.assertEqual(main["list"]["outer_width"], 273)

        # Back at the first image: the notice, and nothing else changes.
        self.keys(main, "alt+b")
        s = self.wait_for(lambda s: s.box, "the first-image notice")
        self.assertEqual(s.box, (b"Information", FIRST_NOTICE))
        s = self.close_box(s, FIRST_NOTICE)
        self.assert_shows(s, first, winpath(first) + " ")

        # Forward through the folder by Enter (Next is the default button, and a
        # button's letter does not take the keyboard from the list) and Alt+N.
        for i, image in enumerate(images[1:], 1):
            self.keys(s.main, "Return" if i % 2 else "alt+n")
            s = self.open_at(image, name_of(image))
            if len(s.lines) > 21:
                self.assertTrue(s.main["list"]["style"] & WS_VSCROLL, "scroll bar for a long list")
                self.assertLess(s.main["list"]["client"][0], 273)
                DESKTOP.screenshot("main-long-list.png", s.main["rect"])
        self.keys(s.main, "Return")
        s = self.wait_for(lambda s: s.box, "the last-image notice")
        self.assertEqual(s.box, (b"Information", LAST_NOTICE))
        DESKTOP.screenshot("main-last-notice.png", [0, 0, *SCREEN])
        s = self.close_box(s, LAST_NOTICE)
        self.assert_shows(s, images[-1], name_of(images[-1]))

        # Back, then Enter goes forward again.
        self.keys(s.main, "alt+b")
        s = self.open_at(images[-2], name_of(images[-2]))
        DESKTOP.screenshot("main.png", s.main["rect"])
        self.keys(s.main, "Return")
        s = self.open_at(images[-1], name_of(images[-1]))

        self.keys(s.main, "Escape")
        self.wait_exit()


class CommandLine(ViewerTest):
    def test_path_with_spaces_quoted_and_unquoted(self):
        folder = WORK / "my  disks" / "c64 games"   # two spaces in a row in the folder name
        folder.mkdir(parents=True, exist_ok=True)
        image = folder / "old games.d64"
        shutil.copy(WORK / "samples" / "games.d64", image)
        shutil.copy(WORK / "samples" / "demos.d64", folder / "zz.d64")
        path = winpath(image)
        for how, args in (("quoted", [path]), ("unquoted", path.split())):
            with self.subTest(how):
                self.start(args, cwd=WORK)
                if how == "quoted":
                    s = self.open_at(image, path + " ", START)
                    # The folder is the image's: Next goes on to its neighbour.
                    self.keys(s.main, "Return")
                    s = self.open_at(folder / "zz.d64", "zz.d64")
                else:
                    # Split parameters are joined with single spaces: the double space
                    # is lost, so the rebuilt folder does not exist.
                    s = self.wait_for(lambda s: s.box, "the error box", START)
                    self.assertEqual(s.box[0], b"Sektorskop")
                    self.assertIn(s.box[1], (b"File not found.", b"Invalid filename."))
                    self.assertEqual((s.caption, s.lines, s.label), (b"Sektorskop", [], ""))
                    s = self.close_box(s, s.box[1])
                self.keys(s.main, "Escape")
                self.wait_exit()

    def test_unquoted_path_with_single_spaces(self):
        folder = WORK / "single space" / "more disks"
        folder.mkdir(parents=True, exist_ok=True)
        image = folder / "Tools Disk.D64"
        shutil.copy(WORK / "samples" / "Tools.d64", image)
        path = winpath(image)
        self.start(path.split(" "), cwd=WORK)
        s = self.open_at(image, path + " ", START)
        self.keys(s.main, "alt+e")
        self.wait_exit()


    def test_path_longer_than_260_characters(self):
        # Three folders of 100 letters each: the image's path is over 300 long.
        folder = WORK / "long" / ("a" * 100) / ("b" * 100) / ("c" * 100)
        folder.mkdir(parents=True, exist_ok=True)
        image, after = folder / "first.d64", folder / "second.d64"
        shutil.copy(WORK / "samples" / "games.d64", image)
        shutil.copy(WORK / "samples" / "demos.d64", after)
        path = winpath(image)
        self.assertGreater(len(path), 260)

        # The lister, given the image and given its folder.
        for given, header in ((path, b""), (winpath(folder), b"==> " + path.encode() + b" <==\n")):
            with self.subTest(lister=given):
                caption, lines, _ = read_image(image.read_bytes())
                listed = DESKTOP.wine([str(LISTER), given])
                self.assertTrue(listed.startswith(header + b"".join(l + b"\n" for l in [caption, *lines])),
                                listed[:400])

        # The viewer: it shows the image and lists its folder (Next goes on).
        self.start([path], cwd=WORK)
        s = self.open_at(image, path + " ", START)
        self.keys(s.main, "Return")
        s = self.open_at(after, after.name)
        self.keys(s.main, "Escape")
        self.wait_exit()


class OpenDialog(ViewerTest):
    def test_no_argument_asks_for_the_image(self):
        images = samples()
        # Started in a folder without images; the image is picked in another one.
        self.start([], cwd=WORK)
        s = self.wait_for(lambda s: s.boxes("open"), "the open-file dialog", START)

        # Cancelled: nothing is shown.
        self.keys(s.boxes("open")[0], "Escape")
        s = self.wait_for(lambda s: not s.dialogs, "the dialog to close")
        self.assertEqual((s.caption, s.lines, s.label), (b"Sektorskop", [], ""))

        # Open again, type a name and take it with Return.
        self.keys(s.main, "alt+o")
        s = self.wait_for(lambda s: s.boxes("open"), "the open-file dialog")
        pick = images[2]
        self.keys(s.boxes("open")[0], "ctrl+a")
        DESKTOP.xdo("type", "--delay", 40, winpath(pick))
        DESKTOP.xdo("key", "Return")
        s = self.open_at(pick, name_of(pick))
        self.assertEqual(s.dialogs, [])

        # The list of images is now the chosen file's folder's: Next and Back move in it.
        self.keys(s.main, "Return")
        s = self.open_at(images[3], name_of(images[3]))
        self.keys(s.main, "alt+b")
        self.keys(s.main, "alt+b")
        s = self.open_at(images[1], name_of(images[1]))

        # The Exit button ends the program.
        self.click(s.main, s.main["buttons"][str(IDC_EXIT)])
        self.wait_exit()


class ReadErrors(ViewerTest):
    @classmethod
    def setUpClass(cls):
        cls.folder = WORK / "broken"
        cls.folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(WORK / "samples" / "demos.d64", cls.folder / "1 first.d64")
        big = (WORK / "samples" / "BIG.D64").read_bytes()
        # Header intact, the directory cut inside its second sector.
        second = 0x16500 + 256 * big[0x16601]
        (cls.folder / "2 cut.d64").write_bytes(big[:second + 100])
        shutil.copy(WORK / "samples" / "games.d64", cls.folder / "3 third.d64")

    def test_missing_image(self):
        path = winpath(self.folder / "missing.d64")
        self.start([path], cwd=WORK)
        s = self.wait_for(lambda s: s.box, "the error box", START)
        self.assertEqual(s.box, (b"Sektorskop", b"File not found."))
        self.assertEqual((s.caption, s.lines, s.label), (b"Sektorskop", [], ""))
        s = self.close_box(s, b"File not found.")
        self.keys(s.main, "Escape")
        self.wait_exit()

    def test_cut_image_keeps_what_was_read(self):
        first, cut, third = sorted(self.folder.glob("*.d64"))
        self.assertEqual(shown(cut, cut.name)[3], b"Read beyond end of file.")
        self.assertGreater(len(shown(cut, cut.name)[1]), 8)     # lines of more than one sector
        self.start([winpath(first)], cwd=WORK)
        s = self.open_at(first, winpath(first) + " ", START)
        self.keys(s.main, "Return")
        s = self.open_at(cut, cut.name)              # its caption, label, lines up to the cut
        DESKTOP.screenshot("main-read-error.png", [0, 0, *SCREEN])
        s = self.close_box(s, b"Read beyond end of file.")
        self.assert_shows(s, cut, cut.name)
        # The position moved onto the cut image, so Next goes on from there.
        self.keys(s.main, "Return")
        s = self.open_at(third, third.name)
        self.keys(s.main, "Escape")
        self.wait_exit()


class AboutBox(ViewerTest):
    def test_info_picture_opens_the_about_box(self):
        image = WORK / "samples" / "games.d64"
        self.start([winpath(image)], cwd=WORK)
        s = self.open_at(image, winpath(image) + " ", START)
        # Hidden until asked for.
        self.assertFalse(s.about_open)

        for close_by in ("Return", "click"):
            with self.subTest(close_by):
                self.click(s.main, s.main["image"])
                s = self.wait_for(lambda s: s.about_open, "the About box")
                about = s.about
                self.assertEqual(State.b(about["caption"]), ABOUT_CAPTION)
                self.assertEqual(about["client"], [262, 213])
                self.assertEqual(about["rect"][:2], [273, 179])
                self.assertTrue(s.main["style"] & WS_DISABLED, "the About box is modal")
                ok = about["ok"]
                self.assertEqual((ok["class"], State.b(ok["text"])), ("Button", b"OK"))
                self.assertEqual(ok["place"], [88, 176, 169, 201])
                if close_by == "Return":
                    DESKTOP.screenshot("about.png", [0, 0, *SCREEN])
                    self.keys(about, "Escape")
                    self.stays(lambda s: s.about_open, "Escape must not close the About box")
                    self.keys(about, "Return")
                else:
                    self.click(about, ok)
                s = self.wait_for(lambda s: not s.about_open and not s.main["style"] & WS_DISABLED,
                                  "the About box to close")
                self.assert_shows(s, image, winpath(image) + " ")

        self.keys(s.main, "Escape")
        self.wait_exit()


class DiskMap(ViewerTest):
    def windows(self):
        return json.loads(DESKTOP.wine([str(PROBE), "windows"]))

    def wait_windows(self, cond, what):
        deadline = time.monotonic() + STEP
        while True:
            w = self.windows()
            maps = [x for x in w["windows"] if x["class"] == "TMapView"]
            if cond(maps, w["foreground"]):
                return maps
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {what}; last: {w}")
            time.sleep(0.2)

    def test_ctrl_m_opens_the_map_and_esc_closes_it(self):
        """A real Ctrl+M opens the disk's map in a window of its own, which
        takes the keyboard and is named after the image; Esc closes it, and
        the main window, which shows what it showed, has the keyboard again."""
        image = WORK / "samples" / "games.d64"
        self.start([winpath(image)], cwd=WORK)
        s = self.open_at(image, winpath(image) + " ", START)
        for _ in range(2):  # opened again once it was closed
            self.keys(s.main, "ctrl+m")
            maps = self.wait_windows(lambda maps, active: maps and maps[0]["visible"] and active == "TMapView",
                                     "the map window")
            self.assertEqual(State.b(maps[0]["text"]).decode(), "games.d64 - map")
            self.assertEqual(maps[0]["owner"], "TForm1")
            DESKTOP.screenshot("map.png", [0, 0, *SCREEN])
            DESKTOP.xdo("key", "Escape")  # to the map, which has the keyboard
            self.wait_windows(lambda maps, active: not maps[0]["visible"] and active == "TForm1",
                              "the map window to close")
            s = self.state()
            self.assert_shows(s, image, winpath(image) + " ")
        self.keys(s.main, "Escape")
        self.wait_exit()


def sample_images():
    """Sample images with different disk names, so that a caption tells which file is shown."""
    return sorted((p for p in (WORK / "samples").iterdir() if p.suffix.lower() == ".d64"),
                  key=lambda p: p.name.lower())


class FileNames(ViewerTest):
    """Names outside the ANSI code page (1252 here): each file is reached, none is
    taken for another, whether the name is the file's, the folder's or both's."""

    CASES = (
        # (folder, its files); the first file is the one given on the command line
        ("names in files", ("łodz.d64", "lodz.d64", "łódź.d64", "ゲーム.d64", "テスト.d64")),
        ("Łukasz", ("games.d64", "Ærø.d64")),
        ("ゲーム フォルダ", ("テスト.D64", "🎮 disk.d64", "plain.d64")),
    )

    def visit_all(self, s, files):
        """Back to the first image, then Next to the last: every file once."""
        by_caption = {read_image(f.read_bytes())[0]: f for f in files}
        self.assertEqual(len(by_caption), len(files), "test images need different disk names")
        at_end = False
        while not at_end:
            s, at_end = self.step(s, "alt+b", FIRST_NOTICE)
        seen = []
        while True:
            image = by_caption.get(s.caption)
            self.assertIsNotNone(image, f"an image of the folder is shown: {s.summary()}")
            self.assert_shows(s, image, image.name)
            seen.append(image)
            s, at_end = self.step(s, "Return", LAST_NOTICE)
            if at_end:
                break
        self.assertEqual(sorted(seen), sorted(files))
        return s

    def step(self, s, key, notice):
        """One Back or Next by key: the state after it, and whether it gave
        the notice of the list's end (closed again)."""
        self.keys(s.main, key)
        s = self.wait_for(lambda t: t.box or t.caption != s.caption, key)
        if not s.box:
            return s, False
        self.assertEqual(s.box, (b"Information", notice))
        return self.close_box(s, notice), True

    def test_names_by_command_line_next_back_and_open(self):
        pool = sample_images()
        for folder_name, names in self.CASES:
            with self.subTest(folder_name):
                folder = WORK / "names" / folder_name
                folder.mkdir(parents=True, exist_ok=True)
                files = []
                for name, sample in zip(names, pool):
                    shutil.copy(sample, folder / name)
                    files.append(folder / name)
                first = files[0]
                self.start([winpath(first)], cwd=WORK)
                s = self.open_at(first, winpath(first) + " ", START)
                s = self.visit_all(s, files)

                # The Open dialog, given each name in turn.
                for image in files:
                    self.keys(s.main, "alt+o")
                    self.wait_for(lambda t: t.boxes("open"), "the open-file dialog")
                    DESKTOP.wine([str(PROBE), "choose", winpath(image).encode().hex()])
                    s = self.open_at(image, image.name)
                DESKTOP.screenshot("main-unicode-%d.png" % self.CASES.index((folder_name, names)), s.main["rect"])
                self.keys(s.main, "Escape")
                self.wait_exit()

    def test_relative_paths_and_folders_holding_d64(self):
        pool = sample_images()
        base = WORK / "relative"
        (base / "a" / "b" / "c").mkdir(parents=True, exist_ok=True)
        d64s = WORK / "my.d64s"
        d64s.mkdir(exist_ok=True)
        (WORK / "old.d64 disks").mkdir(exist_ok=True)
        for path, sample in ((base / "a" / "b" / "x.d64", pool[0]), (base / "a" / "b" / "y.d64", pool[1]),
                             (d64s / "b.d64", pool[2]), (d64s / "c.d64", pool[3]),
                             (WORK / "old.d64 disks" / "Game.D64", pool[4]),
                             (WORK / "old.d64 disks" / "zz.d64", pool[5])):
            shutil.copy(sample, path)
        cases = (
            # (start folder, the one parameter, the image shown, its neighbour in name order)
            (base / "a" / "b" / "c", "..\\x.d64", base / "a" / "b" / "x.d64", base / "a" / "b" / "y.d64"),
            (base / "a", "b\\x.d64", base / "a" / "b" / "x.d64", base / "a" / "b" / "y.d64"),
            (WORK, winpath(d64s / "b.d64"), d64s / "b.d64", d64s / "c.d64"),
            (WORK, winpath(WORK / "old.d64 disks" / "Game.D64"), WORK / "old.d64 disks" / "Game.D64",
             WORK / "old.d64 disks" / "zz.d64"),
            # Other forms of the same path, resolved to it: the label then shows its name.
            (base, winpath(d64s / "b.d64").replace("\\", "/"), d64s / "b.d64", d64s / "c.d64"),
            (WORK, "Z:my.d64s\\b.d64", d64s / "b.d64", d64s / "c.d64"),
            (base, winpath(d64s / "b.d64") + ".", d64s / "b.d64", d64s / "c.d64"),
        )
        for cwd, param, image, neighbour in cases:
            with self.subTest(param):
                self.start([param], cwd=cwd)
                plain = "/" not in param and not param.startswith("Z:my") and not param.endswith(".")
                s = self.open_at(image, (param if plain else winpath(image)) + " ", START)
                # The folder is the image's: Next goes to its neighbour there.
                self.keys(s.main, "Return")
                s = self.open_at(neighbour, neighbour.name)
                self.keys(s.main, "Escape")
                self.wait_exit()


class ExactNames(ViewerTest):
    """Names that the Win32 path rules would change: a trailing dot or space
    makes another file, and each one shows its own disk."""

    visit_all = FileNames.visit_all
    step = FileNames.step

    def test_names_ending_in_a_dot_or_a_space(self):
        folder = WORK / "exact names"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        pool = sample_images()
        files = [folder / name for name in ("a.d64", "a.d64.", "b.d64", "b.d64 ")]
        for path, sample in zip(files, pool):
            shutil.copy(sample, path)
        self.assertEqual(len({read_image(f.read_bytes())[0] for f in files}), len(files))
        for first in (files[1], files[3]):  # neither the first in name order: Back moves off it
            with self.subTest(first.name):
                self.start([winpath(first)], cwd=WORK)
                s = self.open_at(first, winpath(first) + " ", START)
                s = self.visit_all(s, files)
                self.keys(s.main, "Escape")
                self.wait_exit()


class PlantedDlls(ViewerTest):
    """Downloaded folders may hold DLLs named like the system's: none of them is
    ever loaded, from the program's folder or from the image folder."""

    PLANTED = ("msimg32", "comdlg32", "shell32", "uxtheme")

    def test_system_dlls_come_from_the_system_folder(self):
        app, images = WORK / "planted app", WORK / "planted images"
        for folder in (app, images):
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir()
            for name in self.PLANTED:
                shutil.copy(STANDIN, folder / (name + ".dll"))
        shutil.copy(VIEWER, app / "Sektorskop.exe")
        image = images / "x.d64"
        shutil.copy(WORK / "samples" / "games.d64", image)

        def loaded():
            return sorted(str(p.relative_to(WORK)) for p in [*app.glob("*.loaded"), *images.glob("*.loaded")])

        # Wine is told to prefer a DLL found on the search path to its own.
        self.start([winpath(image)], cwd=images, viewer=app / "Sektorskop.exe",
                   env={"SK_WINE_DLLOVERRIDES": ",".join(self.PLANTED) + "=n,b"})
        try:
            s = self.open_at(image, winpath(image) + " ", START)
        except AssertionError:
            self.assertEqual(loaded(), [], "a planted DLL kept the viewer from starting")
            raise

        # The About box and a credit link (the shell), then the Open dialog.
        self.click(s.main, s.main["image"])
        s = self.wait_for(lambda t: t.about_open, "the About box")
        self.click(s.about, s.about["idea"])
        self.keys(s.about, "Return")
        s = self.wait_for(lambda t: not t.about_open and not t.main["style"] & WS_DISABLED, "the About box to close")
        self.keys(s.main, "alt+o")
        s = self.wait_for(lambda t: t.boxes("open"), "the open-file dialog")
        self.keys(s.boxes("open")[0], "Escape")
        s = self.wait_for(lambda t: not t.dialogs, "the dialog to close")
        self.assert_shows(s, image, winpath(image) + " ")
        self.keys(s.main, "Escape")
        self.wait_exit()
        self.assertEqual(loaded(), [])


def d64(disk_name, disk_id, entries):
    """A 35-track image: the disk name and ID, and up to eight entries
    (type byte, name bytes, size) in its one directory sector."""
    data = bytearray(174848)
    data[0x16500:0x16502] = b"\x12\x01"
    data[0x16590:0x165A0] = disk_name.ljust(16, b"\xa0")
    data[0x165A2:0x165A7] = disk_id
    data[0x16600:0x16602] = b"\x00\xff"
    for i, (kind, name, size) in enumerate(entries):
        e = 0x16600 + 32 * i
        data[e + 2] = kind
        data[e + 5:e + 21] = name.ljust(16, b"\xa0")
        data[e + 30:e + 32] = size.to_bytes(2, "little")
    return bytes(data)


class DesktopConventions(ViewerTest):
    """What a Windows user reaches for, one row per start of the viewer: a
    drop, Ctrl+C and Ctrl+Insert, F5, the mouse's back and forward buttons,
    and the one taskbar button through minimize and restore. Real key presses
    and clicks where the platform has them; a drop has no drag source under
    Xvfb, so the probe hands one over as the shell does."""

    def make_folder(self):
        """a.d64, c.d64 and an image of high bytes; another folder with two images."""
        self.folder = WORK / "conventions"
        shutil.rmtree(self.folder, ignore_errors=True)
        pool = d64_samples()
        self.images = {}
        for name, sample in (("a.d64", pool[0]), ("c.d64", pool[1]),
                             ("other disks/Dropped Disk.D64", pool[2]), ("other disks/zz.d64", pool[3])):
            path = self.folder / name
            path.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(sample, path)
        # Fill bytes, and bytes that are other letters in code page 1250 than in 1252.
        (self.folder / "high bytes.d64").write_bytes(d64(b"\xc8ESK\xdd DISK", b"HB\xa02A", [
            (0x82, b"\xe8ERVEN\xdd \xb9", 17), (0xC1, b"\x8aKOLA \xf8\xe6", 1000), (0x80, b"", 0)]))
        self.pool = pool

    # -- the steps of a row

    def step(self, s, action, *args):
        f = self.folder
        if action == "drop":
            DESKTOP.wine([str(PROBE), "drop"] + [winpath(f / p).encode().hex() for p in args])
        elif action == "key":
            self.keys(s.main, *args)
        elif action == "mouse":             # an X button, with the pointer over a control
            button, over = args
            control = s.main["list"] if over == "list" else s.main["buttons"][str(over)]
            place = control.get("place") or [0, 0, s.main["list"]["outer_width"], 257]
            x0, y0 = s.main["origin"]
            DESKTOP.xdo("mousemove", x0 + (place[0] + place[2]) // 2, y0 + (place[1] + place[3]) // 2)
            DESKTOP.xdo("click", button)
        elif action == "add":               # an image that comes after the start
            shutil.copy(self.pool[int(args[1])], f / args[0])
        elif action == "shows":
            return self.open_at(f / args[0], Path(args[0]).name)
        elif action == "remove folder":     # an unplugged stick: the folder and its images gone
            self.images_before = {p.name: p.read_bytes() for p in f.glob("*.d64")}
            shutil.rmtree(f)
        elif action == "error":             # the error box, with one of the texts given
            s = self.wait_for(lambda t: t.box, "the error box")
            self.assertEqual(s.box[0], b"Sektorskop")
            self.assertIn(s.box[1], args)
            return self.close_box(s, s.box[1])
        elif action == "notice":
            s = self.wait_for(lambda t: t.box, "the notice")
            self.assertEqual(s.box, (b"Information", args[0]))
            return self.close_box(s, args[0])
        elif action == "caption":           # still shown, whatever the label was built from
            image = f / args[0]
            data = image.read_bytes() if image.exists() else self.images_before[args[0]]
            self.assertEqual(s.caption, read_image(data)[0])
        elif action == "clipboard":
            self.check_clipboard(f / args[0])
        elif action == "one button":
            self.check_taskbar_button(s)
        elif action == "minimize box":
            x, y = self.main_window()["minimize_box"]
            self.assertGreater(x, 0, "a minimize box")
            DESKTOP.xdo("mousemove", x, y)
            DESKTOP.xdo("click", 1)
            return self.wait_for(lambda t: not t.main["visible"] and self.taskbar_window()["iconic"],
                                 "the program to go to the taskbar")
        elif action == "taskbar":           # a click on the taskbar button: restores, or minimizes
            minimized = self.taskbar_window()["iconic"]
            DESKTOP.wine([str(PROBE), "taskbar"])
            if minimized:
                return self.wait_for(lambda t: t.main["visible"] and not self.taskbar_window()["iconic"] and
                                     self.windows()["foreground"] in ("TForm1", "TForm2"),
                                     "the program back from the taskbar")
            return self.wait_for(lambda t: not t.main["visible"] and not t.about_open and
                                 self.taskbar_window()["iconic"], "the program to go to the taskbar")
        elif action == "about":
            self.click(s.main, s.main["image"])
            return self.wait_for(lambda t: t.about_open and t.main["style"] & WS_DISABLED, "the About box")
        elif action == "about stays modal":
            self.assertTrue(s.about_open and s.main["style"] & WS_DISABLED)
            self.assertEqual(self.windows()["foreground"], "TForm2")
            self.keys(s.about, "Return")
            return self.wait_for(lambda t: not t.about_open and not t.main["style"] & WS_DISABLED,
                                 "the About box to close")
        else:
            raise AssertionError(action)
        return self.state()

    def windows(self):
        return json.loads(DESKTOP.wine([str(PROBE), "windows"]))

    def taskbar_window(self):
        return [w for w in self.windows()["windows"] if w["button"]][0]

    def main_window(self):
        return [w for w in self.windows()["windows"] if w["class"] == "TForm1"][0]

    def check_taskbar_button(self, s):
        """Exactly one window of the viewer gets a taskbar button (and the
        Alt+Tab entry): the one titled Sektorskop, which owns the main window,
        whatever the caption shows."""
        windows = self.windows()["windows"]
        buttons = [w for w in windows if w["button"]]
        self.assertEqual(len(buttons), 1, windows)
        self.assertEqual(bytes.fromhex(buttons[0]["text"]), b"Sektorskop")
        self.assertEqual(self.main_window()["owner"], buttons[0]["class"])
        self.assertNotEqual(s.caption, b"Sektorskop")

    def check_clipboard(self, image):
        """The lister's --utf8 lines, the caption's first, each ended by CRLF."""
        text = bytes.fromhex(json.loads(DESKTOP.wine([str(PROBE), "clipboard"]))["text"]).decode()
        listed = DESKTOP.wine([str(LISTER), "--utf8", winpath(image)]).decode().split("\n")
        caption, lines, _ = read_image(image.read_bytes())
        self.assertTrue(text.endswith("\r\n"), repr(text))
        self.assertEqual(text.split("\r\n")[:-1], listed[:-1])
        self.assertEqual(listed[0], caption.decode("cp1250").replace("\u00a0", " "))
        self.assertEqual(len(listed[1:-1]), len(lines))

    def test_drop_copy_f5_mouse_buttons_and_taskbar(self):
        rows = (
            ("a dropped file of another folder, then Next in that folder", "a.d64", [
                ("drop", "other disks/Dropped Disk.D64"), ("shows", "other disks/Dropped Disk.D64"),
                ("key", "Return"), ("shows", "other disks/zz.d64")]),
            ("Ctrl+C and Ctrl+Insert copy the caption and the lister's lines", "high bytes.d64", [
                ("key", "ctrl+c"), ("clipboard", "high bytes.d64"),
                ("key", "alt+b"), ("shows", "c.d64"),
                ("key", "ctrl+Insert"), ("clipboard", "c.d64")]),
            ("F5 makes an image added after the start reachable", "a.d64", [
                ("add", "b.d64", 4), ("key", "Return"), ("shows", "c.d64"), ("key", "alt+b"), ("shows", "a.d64"),
                ("key", "F5"), ("key", "Return"), ("shows", "b.d64")]),
            ("F5 in a folder that is gone says so, and Next then fails rather than claim the last", "a.d64", [
                ("remove folder",), ("key", "F5"), ("error", b"Invalid filename."),
                ("key", "Return"), ("error", b"File not found.", b"Invalid filename."), ("caption", "a.d64")]),
            ("the mouse's forward and back buttons run Next and Back", "a.d64", [
                ("mouse", 9, "list"), ("shows", "c.d64"), ("mouse", 8, IDC_NEXT), ("shows", "a.d64"),
                ("mouse", 8, "list"), ("notice", FIRST_NOTICE)]),
            ("one taskbar button, through minimize and restore, with and without the About box", "a.d64", [
                ("one button",), ("minimize box",), ("one button",), ("taskbar",), ("one button",),
                ("about",), ("taskbar",), ("taskbar",), ("about stays modal",),
                ("key", "alt+b"), ("notice", FIRST_NOTICE), ("caption", "a.d64")]),
        )
        for name, start, steps in rows:
            with self.subTest(name):
                self.make_folder()
                image = self.folder / start
                self.start([winpath(image)], cwd=WORK)
                s = self.open_at(image, winpath(image) + " ", START)
                for step in steps:
                    s = self.step(s, *step)
                self.keys(s.main, "Escape")
                self.wait_exit()



class FindLine(ViewerTest):
    """The find line as a user types into it: Ctrl+F, a pattern, Enter and
    Shift+Enter through the folder with the matching file selected, the
    notice at the end, Esc closing the line, and Find all's window."""

    def test_find_line_enter_shift_enter_and_find_all(self):
        folder = WORK / "find"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        images = {
            "a.d64": d64(b"ALPHA", b"AA 2A", [(0x82, b"GAME", 10)]),
            "b.d64": d64(b"BETA", b"BB 2A", [(0x82, b"INTRO", 3), (0x82, b"TOOLBOX", 20)]),
            "c.d64": d64(b"GAMMA", b"CC 2A", [(0x81, b"README", 2)]),
            "d.d64": d64(b"DELTA", b"DD 2A", [(0x82, b"TOOLS", 7), (0x81, b"TOOLS DOC", 1)]),
        }
        for name, data in images.items():
            (folder / name).write_bytes(data)
        first = folder / "a.d64"
        self.start([winpath(first)], cwd=WORK)
        s = self.open_at(first, winpath(first) + " ", START)

        self.keys(s.main, "ctrl+f")
        s = self.wait_for(lambda s: s.main["find"]["visible"], "the find line")
        self.assertEqual(s.main["focus"], 502, "the focus in the find line's box")
        DESKTOP.xdo("type", "--delay", 60, "tool*")
        DESKTOP.screenshot("find-line.png", s.main["rect"])

        def found(name, row):
            data = images[name]
            return lambda t: t.caption == read_image(data)[0] and t.main["list"]["selected"] == row

        for key, name, row in (("Return", "b.d64", 1), ("Return", "d.d64", 0), ("shift+Return", "b.d64", 1)):
            self.keys(s.main, key)
            s = self.wait_for(found(name, row), f"{name} with row {row} selected after {key}")
            self.assertEqual(s.boxes(), [])
        DESKTOP.screenshot("find-found.png", s.main["rect"])
        self.keys(s.main, "shift+Return")
        s = self.wait_for(lambda t: t.box, "the notice at the folder's start")
        self.assertEqual(s.box, (b"Information", b"No image before this one has a file that matches."))
        s = self.close_box(s, "the notice")
        self.assertEqual(s.caption, read_image(images["b.d64"])[0])

        # Find all: its own window, beside the main one; Enter on a row shows it.
        self.keys(s.main, "alt+a")
        s = self.wait_for(lambda t: t.raw["findall"] and t.raw["findall"]["visible"] and
                          len(t.raw["findall"]["list"]["lines"]) == 3 and
                          b"searched" in State.b(t.raw["findall"]["status"]["text"]), "the Find all window")
        # Each row: the image, and the entry's line with its fill as blanks (as the copy has it).
        rows = [State.b(x) for x in s.raw["findall"]["list"]["lines"]]
        self.assertEqual(rows, [(b"b.d64:" + entry_line(images["b.d64"][0x16620:0x16640])).replace(b"\xa0", b" "),
                                (b"d.d64:" + entry_line(images["d.d64"][0x16600:0x16620])).replace(b"\xa0", b" "),
                                (b"d.d64:" + entry_line(images["d.d64"][0x16620:0x16640])).replace(b"\xa0", b" ")])
        DESKTOP.screenshot("find-all.png", [0, 0, *SCREEN])
        findall = s.raw["findall"]
        self.focus(findall)
        DESKTOP.xdo("key", "Down", "Return")
        s = self.wait_for(found("d.d64", 0), "d.d64 shown from Find all's second row")

        # Esc in the find line closes it, and the next Esc the program.
        self.keys(s.main, "Escape")
        s = self.wait_for(lambda t: not t.main["find"]["visible"], "the find line to close")
        self.keys(s.main, "Escape")
        self.wait_exit()

if __name__ == "__main__":
    unittest.main(verbosity=2)
