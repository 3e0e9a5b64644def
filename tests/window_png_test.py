#!/usr/bin/env python3
"""The PNG files the window's file view saved of its pictures, read back by
decoders that are not ours (png_test.py's, over Python's struct and zlib,
and ImageMagick's `convert` where it is installed) and compared pixel by
pixel with the window's own pixels of the same pictures, which the window
tests wrote beside them as PPM files (tests/LookUiTest.cpp): each PNG pixel
is a square of the window's scale there.

usage: window_png_test.py FOLDER"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from png_test import convert_rgb, decode_png  # noqa: E402

FOLDER = None
PICTURES = ('koala', 'studio')  # the files the window tests save


def read_ppm(path):
    """(width, height, rows of (r, g, b)) of a binary PPM (P6, 255)."""
    data = path.read_bytes()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    assert fields[0] == b'P6' and fields[3] == b'255', fields
    width, height = int(fields[1]), int(fields[2])
    raw = data[at:]
    assert len(raw) == width * height * 3, (len(raw), width, height)
    return width, height, [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
                           for y in range(height)]


class WindowPictures(unittest.TestCase):
    def test_each_saved_png_is_the_windows_picture(self):
        for name in PICTURES:
            with self.subTest(name):
                png = FOLDER / (name + '.png')
                width, height, rows = decode_png(png.read_bytes())
                self.assertEqual((width, height), (320, 200))
                shown_w, shown_h, shown = read_ppm(FOLDER / (name + '-window.ppm'))
                scale = shown_w // width
                self.assertGreaterEqual(scale, 1)
                self.assertEqual((shown_w, shown_h), (width * scale, height * scale))
                unlike = sum(shown[y][x] != rows[y // scale][x // scale]
                             for y in range(shown_h) for x in range(shown_w))
                self.assertEqual(unlike, 0)
                self.assertGreater(len({c for row in rows for c in row}), 2, 'a picture of colours')
                magick = convert_rgb(png, width, height)
                if magick is not None:
                    self.assertEqual(magick, rows)


if __name__ == '__main__':
    FOLDER = Path(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
