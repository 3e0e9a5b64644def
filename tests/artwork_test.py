#!/usr/bin/env python3
"""The artwork is source: drawing it again from scripts/art/draw_art.py gives
every file of ui/res byte for byte, and ui/res holds nothing else it draws.
A picture edited by hand, or a script changed without running it, fails here."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
RES = SOURCE / "ui" / "res"


class Artwork(unittest.TestCase):
    def test_ui_res_is_what_the_script_draws(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, str(SOURCE / "scripts" / "art" / "draw_art.py"), "--out", out],
                           check=True, stdout=subprocess.DEVNULL, timeout=300)
            drawn = {p.name: p.read_bytes() for p in Path(out).iterdir()}
        kept = {p.name: p.read_bytes() for p in RES.iterdir() if p.suffix in (".bmp", ".ico")}
        self.assertEqual(sorted(kept), sorted(drawn))
        self.assertEqual([name for name in sorted(drawn) if kept.get(name) != drawn[name]], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
