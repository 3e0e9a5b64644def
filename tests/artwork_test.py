#!/usr/bin/env python3
"""The artwork is source: drawing it again from scripts/art/draw_art.py gives
every file of ui/res byte for byte, and ui/res holds nothing else it draws;
so does the table of the C64 glyphs at 100 % it writes for the core,
image/C64Glyphs.h. Each picture's gzipped form, the one the program holds,
unpacks to its .bmp (compared unpacked: another zlib may pack the same bytes
otherwise). A picture edited by hand, or a script changed without running
it, fails here."""

import gzip
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
RES = SOURCE / "ui" / "res"
GLYPHS = SOURCE / "image" / "C64Glyphs.h"


class Artwork(unittest.TestCase):
    def test_ui_res_is_what_the_script_draws(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, str(SOURCE / "scripts" / "art" / "draw_art.py"), "--out", out],
                           check=True, stdout=subprocess.DEVNULL, timeout=300)
            drawn = {p.name: p.read_bytes() for p in Path(out).iterdir()}
        self.assertEqual(drawn.pop(GLYPHS.name, None), GLYPHS.read_bytes())
        kept = {p.name: p.read_bytes() for p in RES.iterdir() if p.suffix in (".bmp", ".ico", ".gz")}
        self.assertEqual(sorted(kept), sorted(drawn))

        def content(name, data):
            return gzip.decompress(data) if name.endswith(".gz") else data

        self.assertEqual([name for name in sorted(drawn) if content(name, kept[name]) != content(name, drawn[name])],
                         [])
        bmps = [name for name in sorted(kept) if name.endswith(".bmp")]
        self.assertEqual(sorted(name + ".gz" for name in bmps), sorted(name for name in kept if name.endswith(".gz")))
        self.assertEqual([name for name in bmps if gzip.decompress(kept[name + ".gz"]) != kept[name]], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
