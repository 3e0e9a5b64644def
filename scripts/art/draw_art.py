#!/usr/bin/env python3
"""Draws all of Sektorskop's artwork and writes it to ui/res/, and the C64
glyphs of the 100 % sheets as a C++ table to image/C64Glyphs.h.

Run from anywhere:  python3 scripts/art/draw_art.py [--out DIR]
(with --out, every file goes into DIR)

Standard library only. Every picture is built from the small drawing kit
below (pixels, lines, rectangles, polygons, circles) so it can be edited and
re-run; the BMP and ICO files are written byte by byte with struct, and each BMP
gzipped beside it (the form the program holds it in). The test
"artwork" draws into a folder of its own and compares with ui/res.

Coordinates: an integer (x, y) is the centre of that pixel, (0, 0) top left,
in the pixels of a 96-dpi screen. Each picture is drawn for 100, 125, 150
and 200 % (SIZES): a canvas made with a zoom writes that many pixels per
design pixel. A canvas made with scale > 1 draws at that many sub-pixels per
pixel and is averaged down by resolve(), which gives smooth edges to the
256-colour and true-colour pictures. The small glyphs are drawn at scale 1,
pixel by pixel, and the C64 character sets are written as rows of text,
each design pixel repeated a whole number of times at every size.

Glyph bitmaps (next, back, open, exit) use FUCHSIA (#FF00FF) as their
transparent colour: the button takes the colour of the bottom-left pixel as
transparent, and fuchsia is used nowhere else in the artwork.
"""

import gzip
import itertools
import math
import os
import struct
import sys

# --------------------------------------------------------------------------
# Colours
# --------------------------------------------------------------------------

# The standard 16-colour VGA palette, in the Windows order.
BLACK = (0x00, 0x00, 0x00)
MAROON = (0x80, 0x00, 0x00)
GREEN = (0x00, 0x80, 0x00)
OLIVE = (0x80, 0x80, 0x00)
NAVY = (0x00, 0x00, 0x80)
PURPLE = (0x80, 0x00, 0x80)
TEAL = (0x00, 0x80, 0x80)
SILVER = (0xC0, 0xC0, 0xC0)  # button face
GREY = (0x80, 0x80, 0x80)    # button shadow
RED = (0xFF, 0x00, 0x00)
LIME = (0x00, 0xFF, 0x00)
YELLOW = (0xFF, 0xFF, 0x00)
BLUE = (0x00, 0x00, 0xFF)
FUCHSIA = (0xFF, 0x00, 0xFF)
AQUA = (0x00, 0xFF, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF)

VGA16 = [BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
         GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE]

# Transparent colour of the glyph bitmaps (see the module comment).
KEY = FUCHSIA

# Extra colours of the door glyph (written as a 256-colour bitmap).
DOOR_BROWN = (0xA0, 0x60, 0x30)
DOOR_LIGHT = (0xC8, 0x8C, 0x50)
DOOR_DARK = (0x50, 0x28, 0x08)


def lerp(a, b, t):
    """Colour between a (t = 0) and b (t = 1)."""
    return (int(round(a[0] + (b[0] - a[0]) * t)), int(round(a[1] + (b[1] - a[1]) * t)),
            int(round(a[2] + (b[2] - a[2]) * t)))


# --------------------------------------------------------------------------
# Drawing kit
# --------------------------------------------------------------------------

class Canvas:
    """A picture drawn in design pixels (those of a 96-dpi screen), written
    out at `zoom` times that size; None marks a transparent pixel (icons).

    A colour argument may also be a function (x, y) -> colour, evaluated at
    each pixel (or sub-pixel) centre in design coordinates, for gradients and
    see-through holes.

    At zoom 1 a shape takes the pixels whose centres lie on or inside it. At
    another zoom the design pixels no longer fall on whole pixels: a shape
    takes the pixels whose centres lie inside it or on its top or left edge,
    so that shapes side by side share no pixel, and a line is drawn as a
    stroke as wide as a design pixel comes out in whole pixels.
    """

    def __init__(self, w, h, fill=None, scale=1, zoom=1):
        self.design_w, self.design_h = w, h
        self.z = zoom
        self.w, self.h = int(w * zoom + 0.5), int(h * zoom + 0.5)   # the pixels written
        self.s = scale
        self.dw, self.dh = self.w * scale, self.h * scale
        self.data = [[None] * self.dw for _ in range(self.dh)]
        if fill is not None:   # every pixel, also those of a size rounded up
            for j in range(self.dh):
                for i in range(self.dw):
                    self._put(i, j, fill)

    # -- device (sub-pixel) helpers --
    def _lx(self, i):
        """Design coordinate of the centre of device pixel i."""
        return ((i + 0.5) / self.s) / self.z - 0.5

    def _out(self, v):
        """Output pixel coordinate of design coordinate v."""
        return (v + 0.5) * self.z - 0.5

    def _put(self, i, j, c):
        if 0 <= i < self.dw and 0 <= j < self.dh:
            self.data[j][i] = c(self._lx(i), self._lx(j)) if callable(c) else c

    def _device_range(self, a, b, size):
        """Device pixels whose centres lie in the design interval [a, b]."""
        eps = 1e-6
        a, b = self._out(a), self._out(b)
        if self.z == 1:
            i0 = int(math.ceil((a - eps + 0.5) * self.s - 0.5))
            i1 = int(math.floor((b + eps + 0.5) * self.s - 0.5))
        else:
            i0 = int(math.ceil((a + 0.5) * self.s - 0.5 - eps))
            i1 = int(math.ceil((b + 0.5) * self.s - 0.5 - eps)) - 1
        return range(max(0, i0), min(size - 1, i1) + 1)

    def _span(self, j, xa, xb, c):
        for i in self._device_range(xa, xb, self.dw):
            self._put(i, j, c)

    def _rows(self, y0, y1):
        """Device rows whose centres lie in [y0, y1]."""
        return self._device_range(y0, y1, self.dh)

    # -- pixel-exact primitives (scale 1 pictures) --
    def px(self, x, y, c):
        """Sets one whole design pixel."""
        if self.z == 1:
            for j in range(y * self.s, (y + 1) * self.s):
                for i in range(x * self.s, (x + 1) * self.s):
                    self._put(i, j, c)
        else:
            self.fill_rect(x, y, x, y, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham line between two pixel centres, both ends included; at
        another zoom a stroke of the width of one design pixel."""
        if self.z != 1:
            self._stroke(x0, y0, x1, y1, c)
            return
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def _stroke(self, x0, y0, x1, y1, c):
        """The zoomed line: a band around the centre line, its ends squared
        off half a width beyond the end pixels' centres, as wide as a design
        pixel rounds to in whole pixels."""
        half = max(1, int(self.z + 0.5)) / self.z / 2
        length = math.hypot(x1 - x0, y1 - y0)
        ux, uy = ((x1 - x0) / length, (y1 - y0) / length) if length else (1.0, 0.0)
        ax, ay = x0 - ux * half, y0 - uy * half
        bx, by = x1 + ux * half, y1 + uy * half
        nx, ny = -uy * half, ux * half
        self._fill_polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], c)

    def rect(self, x0, y0, x1, y1, c):
        """Outline of the rectangle with these corner pixels."""
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def poly(self, pts, c):
        """Closed outline through these pixel centres."""
        for a, b in zip(pts, pts[1:] + pts[:1]):
            self.line(a[0], a[1], b[0], b[1], c)

    # -- area primitives (any scale) --
    def fill_rect(self, x0, y0, x1, y1, c):
        """Fills pixels x0..x1, y0..y1 (inclusive; fractions allowed)."""
        for j in self._rows(y0 - 0.5, y1 + 0.5):
            self._span(j, x0 - 0.5, x1 + 0.5, c)

    def fill_poly(self, pts, c):
        """Fills the polygon; at scale 1 its edge pixels are included too."""
        self._fill_polygon(pts, c)
        if self.s == 1 and all(float(v).is_integer() for p in pts for v in p):
            self.poly([(int(x), int(y)) for x, y in pts], c)

    def _fill_polygon(self, pts, c):
        for j in range(self.dh):
            y = self._lx(j)
            xs = []
            for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                self._span(j, xs[k], xs[k + 1], c)

    def fill_ellipse(self, cx, cy, rx, ry, c):
        for j in self._rows(cy - ry, cy + ry):
            t = (self._lx(j) - cy) / ry
            if abs(t) <= 1:
                half = rx * math.sqrt(1 - t * t)
                self._span(j, cx - half, cx + half, c)

    def fill_circle(self, cx, cy, r, c):
        self.fill_ellipse(cx, cy, r, r, c)

    def ring(self, cx, cy, r_out, r_in, c):
        """Fills the annulus r_in < distance <= r_out."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            return r_in < d <= r_out
        columns = self._device_range(cx - r_out, cx + r_out, self.dw)
        for j in self._rows(cy - r_out, cy + r_out):
            y = self._lx(j)
            for i in columns:
                if inside(self._lx(i), y):
                    self._put(i, j, c)

    def thick_line(self, x0, y0, x1, y1, width, c):
        """A straight stroke of the given width (a thin rotated rectangle)."""
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        self.fill_poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                        (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], c)

    def wedge(self, cx, cy, r_in, r_out, a0, a1, c, steps=12):
        """Fills a piece of an annulus between angles a0 and a1 (degrees,
        0 = right, counting clockwise on screen)."""
        angles = [math.radians(a0 + (a1 - a0) * k / steps) for k in range(steps + 1)]
        outer = [(cx + r_out * math.cos(a), cy + r_out * math.sin(a)) for a in angles]
        inner = [(cx + r_in * math.cos(a), cy + r_in * math.sin(a)) for a in reversed(angles)]
        self.fill_poly(outer + inner, c)

    # -- whole-picture operations --
    def resolve(self):
        """Averages the sub-pixels down to a scale 1 canvas."""
        if self.s == 1:
            return self
        out = Canvas(self.design_w, self.design_h, zoom=self.z)
        n = self.s * self.s
        for y in range(self.h):
            for x in range(self.w):
                acc = [0, 0, 0]
                for j in range(y * self.s, (y + 1) * self.s):
                    for i in range(x * self.s, (x + 1) * self.s):
                        c = self.data[j][i]
                        for k in range(3):
                            acc[k] += c[k]
                out.data[y][x] = tuple(int(round(v / n)) for v in acc)
        return out

    def colours(self):
        seen = []
        known = set()
        for row in self.data:
            for c in row:
                if c not in known:
                    known.add(c)
                    seen.append(c)
        return seen


# --------------------------------------------------------------------------
# A 5 x 7 pixel font: the letters the artwork writes (add one to write it)
# --------------------------------------------------------------------------

FONT = {
    'A': ".###. #...# #...# ##### #...# #...# #...#",
    'D': "####. #...# #...# #...# #...# #...# ####.",
    'E': "##### #.... #.... ####. #.... #.... #####",
    'G': ".###. #...# #.... #.### #...# #...# .####",
    'I': ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    'K': "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    'M': "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    'O': ".###. #...# #...# #...# #...# #...# .###.",
    'P': "####. #...# #...# ####. #.... #.... #....",
    'R': "####. #...# #...# ####. #.#.. #..#. #...#",
    'S': ".#### #.... #.... .###. ....# ....# ####.",
    'T': "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    'V': "#...# #...# #...# #...# #...# .#.#. ..#..",
    'W': "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    '4': "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    '6': "..##. .#... #.... ####. #...# #...# .###.",
    ' ': "..... ..... ..... ..... ..... ..... .....",
}


def draw_text(c, x, y, text, colour, sx=1, sy=1, gap=1):
    """Writes text with the 5 x 7 font, each font pixel sx x sy pixels;
    returns the x after the last letter."""
    for ch in text:
        rows = FONT[ch].split()
        for r, row in enumerate(rows):
            for k, bit in enumerate(row):
                if bit == '#':
                    c.fill_rect(x + k * sx, y + r * sy,
                                x + k * sx + sx - 1, y + r * sy + sy - 1, colour)
        x += (5 + gap) * sx
    return x


def text_width(text, sx=1, gap=1):
    return len(text) * (5 + gap) * sx - gap * sx


# --------------------------------------------------------------------------
# File writers
# --------------------------------------------------------------------------

def _bitmap_info(w, h, bpp, size_image, colours_used=0):
    # BITMAPINFOHEADER; a positive height means the rows are stored bottom-up;
    # colours_used, when not 0, is the length of a shorter palette.
    return struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, size_image, 0, 0, colours_used, 0)


def _palette_bytes(palette, count):
    pal = list(palette) + [BLACK] * (count - len(palette))
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in pal)


def _pack_rows(canvas, bpp, index_of):
    """Pixel rows, bottom row first, each padded to a multiple of 4 bytes."""
    out = bytearray()
    stride = ((canvas.w * bpp + 31) // 32) * 4
    for y in range(canvas.h - 1, -1, -1):
        row = bytearray()
        if bpp == 24:
            for x in range(canvas.w):
                r, g, b = canvas.data[y][x]
                row += bytes((b, g, r))
        elif bpp == 8:
            row += bytes(index_of(canvas.data[y][x]) for x in range(canvas.w))
        elif bpp == 4:
            for x in range(0, canvas.w, 2):
                hi = index_of(canvas.data[y][x])
                lo = index_of(canvas.data[y][x + 1]) if x + 1 < canvas.w else 0
                row.append((hi << 4) | lo)
        elif bpp == 1:
            for x in range(0, canvas.w, 8):
                byte = 0
                for k in range(8):
                    if x + k < canvas.w and index_of(canvas.data[y][x + k]):
                        byte |= 0x80 >> k
                row.append(byte)
        row += bytes(stride - len(row))
        out += row
    return bytes(out)


def _indexer(palette):
    lookup = {c: i for i, c in enumerate(palette)}

    def index_of(c):
        if c not in lookup:
            raise ValueError('colour %r is not in the palette' % (c,))
        return lookup[c]
    return index_of


def reduce_colours(canvas, limit=256):
    """Rounds colours (coarser each pass) until at most `limit` remain.
    Colours of the VGA palette are kept exact."""
    step = 2
    while len(canvas.colours()) > limit:
        keep = set(VGA16)
        for row in canvas.data:
            for x, c in enumerate(row):
                if c not in keep:
                    row[x] = tuple(min(255, (v + step // 2) // step * step) for v in c)
        step *= 2


def median_cut(colours, limit=256):
    """A palette of at most `limit` colours for these (a list with repeats):
    the colour boxes are split at the median of their widest channel, the
    one of most pixels times width first, and each becomes the mean of its
    pixels."""
    counts = {}
    for c in colours:
        counts[c] = counts.get(c, 0) + 1

    def box_of(cs):
        widths = [max(c[k] for c in cs) - min(c[k] for c in cs) for k in range(3)]
        weight = sum(counts[c] for c in cs)
        return (weight * max(widths), widths.index(max(widths)), sorted(cs))

    boxes = [box_of(list(counts))]
    while len(boxes) < limit:
        boxes.sort(key=lambda b: (b[0], b[2][0]))
        score, channel, cs = boxes[-1]
        if score == 0:
            break
        boxes.pop()
        cs.sort(key=lambda c: (c[channel], c))
        half, seen, total = 0, 0, sum(counts[c] for c in cs)
        while half < len(cs) - 1 and seen + counts[cs[half]] <= total / 2:
            seen += counts[cs[half]]
            half += 1
        half = max(1, half)
        boxes += [box_of(cs[:half]), box_of(cs[half:])]

    def mean(cs):
        total = sum(counts[c] for c in cs)
        return tuple(int(round(sum(c[k] * counts[c] for c in cs) / total)) for k in range(3))
    return sorted(mean(b[2]) for b in boxes)


def dither(canvas, palette):
    """Replaces every colour by one of the palette, the difference carried on
    to the neighbours (Floyd and Steinberg), so that smooth gradients stay
    smooth to the eye with few colours."""
    nearest = {}

    def closest(c):
        key = tuple(v >> 2 for v in c)
        if key not in nearest:
            nearest[key] = min(palette, key=lambda p: sum((p[k] - c[k]) ** 2 for k in range(3)))
        return nearest[key]

    error = [[[0.0, 0.0, 0.0] for _ in range(canvas.w + 2)] for _ in range(2)]
    for y in range(canvas.h):
        here, below = error[y % 2], error[(y + 1) % 2]
        for e in below:
            e[0] = e[1] = e[2] = 0.0
        for x in range(canvas.w):
            want = tuple(min(255, max(0, int(round(canvas.data[y][x][k] + here[x + 1][k])))) for k in range(3))
            got = closest(want)
            canvas.data[y][x] = got
            for k in range(3):
                diff = want[k] - got[k]
                here[x + 2][k] += diff * 7 / 16
                below[x][k] += diff * 3 / 16
                below[x + 1][k] += diff * 5 / 16
                below[x + 2][k] += diff * 1 / 16


def write_bmp(path, canvas, bpp, dithered=False):
    """Writes a BITMAPINFOHEADER .bmp: 1 bpp is black and white, 4 bpp uses
    the VGA palette, 8 bpp a
    palette of the picture's own colours (rounded, or with `dithered` chosen
    by median cut and dithered), 24 bpp no palette."""
    if bpp == 1:
        palette = [BLACK, WHITE]
    elif bpp == 4:
        palette = VGA16
    elif bpp == 8 and dithered:
        palette = median_cut([c for row in canvas.data for c in row])
        dither(canvas, palette)
    elif bpp == 8:
        reduce_colours(canvas)
        palette = canvas.colours()
    else:
        palette = []
    # An 8-bit palette holds only the colours used (the door glyph has a few).
    colour_count = len(palette) if bpp == 8 else (1 << bpp) if bpp < 8 else 0
    bits = _pack_rows(canvas, bpp, _indexer(palette) if palette else None)
    pal = _palette_bytes(palette, colour_count) if colour_count else b''
    offset = 14 + 40 + len(pal)
    header = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    data = header + _bitmap_info(canvas.w, canvas.h, bpp, len(bits), colour_count if bpp == 8 else 0) + pal + bits
    with open(path, 'wb') as f:
        f.write(data)
    # The program holds the picture gzipped (win::PictureResource), with no
    # time in the header so that the same picture gives the same bytes.
    with open(path + '.gz', 'wb') as f:
        f.write(gzip.compress(data, compresslevel=9, mtime=0))


def write_ico(path, canvases):
    """Writes an .ico of 16-colour (4 bpp) images with AND masks; a None
    pixel is transparent."""
    index_of = _indexer(VGA16)
    images = []
    for cv in canvases:
        xor = _pack_rows(cv, 4, lambda c: 0 if c is None else index_of(c))
        mask = _pack_rows(cv, 1, lambda c: 1 if c is None else 0)
        body = (_bitmap_info(cv.w, cv.h * 2, 4, len(xor) + len(mask))
                + _palette_bytes(VGA16, 16) + xor + mask)
        images.append((cv, body))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for cv, body in images:
        out += struct.pack('<BBBBHHII', cv.w % 256, cv.h % 256, 16, 0, 1, 4,
                           len(body), offset)
        offset += len(body)
    out += b''.join(body for _, body in images)
    with open(path, 'wb') as f:
        f.write(out)


# --------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------

def draw_floppy_32(zoom=1):
    """Window icon: a 5.25-inch floppy disk, 32 x 32."""
    c = Canvas(32, 32, zoom=zoom)
    # Jacket: black with a grey rim so it also shows on dark backgrounds.
    c.fill_rect(1, 1, 30, 30, BLACK)
    c.rect(1, 1, 30, 30, GREY)
    # Label along the top edge, with a couple of lines of writing.
    c.fill_rect(4, 3, 22, 8, WHITE)
    c.line(6, 5, 18, 5, BLUE)
    c.line(6, 7, 14, 7, BLUE)
    # Write-protect notch in the right edge.
    c.fill_rect(28, 4, 30, 7, None)
    # Hub: the jacket's hole shows the disk's reinforcing ring around the
    # spindle hole, which goes right through.
    c.fill_circle(15.5, 15.5, 5.2, OLIVE)
    c.fill_circle(15.5, 15.5, 4.2, SILVER)
    c.fill_circle(15.5, 15.5, 2.7, None)
    # Index hole, right of the hub and a little lower.
    c.fill_rect(23, 17, 24, 18, OLIVE)
    # Oval read/write window below the hub, showing the brown media, with
    # the two small relief notches in the bottom edge on either side.
    c.fill_ellipse(15.5, 26.0, 1.8, 3.9, OLIVE)
    c.fill_rect(11, 29, 11, 30, None)
    c.fill_rect(20, 29, 20, 30, None)
    return c


def draw_floppy_16(zoom=1):
    """Caption / taskbar icon: the same disk, 16 x 16."""
    c = Canvas(16, 16, zoom=zoom)
    c.fill_rect(0, 0, 15, 15, BLACK)
    c.rect(0, 0, 15, 15, GREY)
    c.fill_rect(2, 1, 10, 3, WHITE)
    c.line(3, 2, 8, 2, BLUE)
    c.fill_rect(14, 3, 15, 4, None)
    c.fill_circle(7.5, 7.5, 2.6, OLIVE)
    c.fill_circle(7.5, 7.5, 1.6, SILVER)
    c.fill_rect(7, 7, 8, 8, None)
    c.px(11, 9, OLIVE)
    c.fill_rect(7, 12, 8, 14, OLIVE)
    return c


# Arrow pointing right, as pixel centres of its outline (16 x 16 cell).
ARROW_RIGHT = [(1, 5), (8, 5), (8, 1), (14, 7), (14, 8), (8, 14), (8, 10), (1, 10)]
# Shade just inside its lower edges, for a little depth.
ARROW_RIGHT_SHADE = [((2, 9), (8, 9)), ((13, 8), (9, 12))]


def mirror(pts, width=16):
    return [(width - 1 - x, y) for x, y in pts]


def mirror_lines(lines, width=16):
    return [tuple(mirror(list(ends), width)) for ends in lines]


def shift(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def draw_arrow(c, ox, outline, shade, disabled):
    pts = shift(outline, ox, 0)
    if disabled:
        # Etched grey outline, lit from the top left like a button edge.
        c.poly(shift(pts, 1, 1), WHITE)
        c.poly(pts, GREY)
        return
    c.fill_poly(pts, RED)
    for (x0, y0), (x1, y1) in shade:
        c.line(x0 + ox, y0, x1 + ox, y1, MAROON)
    c.poly(pts, BLACK)


def draw_two_state(draw, zoom=1):
    """32 x 16 bitmap: the normal glyph on the left, the disabled on the right."""
    c = Canvas(32, 16, KEY, zoom=zoom)
    draw(c, 0, False)
    draw(c, 16, True)
    return c


def draw_open(zoom=1):
    """14 x 14: an open yellow folder."""
    c = Canvas(14, 14, KEY, zoom=zoom)
    back = [(0, 3), (1, 2), (4, 2), (5, 3), (10, 3), (10, 12), (0, 12)]
    c.fill_poly(back, OLIVE)
    c.poly(back, BLACK)
    c.fill_rect(2, 4, 8, 7, WHITE)          # a sheet of paper inside
    c.line(3, 5, 7, 5, GREY)
    front = [(0, 12), (3, 6), (13, 6), (10, 12)]
    c.fill_poly(front, YELLOW)
    c.poly(front, BLACK)
    return c


def draw_door(c, ox, disabled):
    """16 x 16 cell: a door standing open in its frame."""
    # The leaf hangs on the frame's left post and has swung out towards us.
    leaf = [(6 + ox, 1), (2 + ox, 3), (2 + ox, 15), (6 + ox, 14)]
    knob = (3 + ox, 9)
    if disabled:
        for d, colour in ((1, WHITE), (0, GREY)):
            c.rect(6 + ox + d, 1 + d, 14 + ox + d, 14 + d, colour)
            c.fill_rect(8 + ox + d, 3 + d, 12 + ox + d, 14, colour)
            c.poly(shift(leaf, d, d), colour)
            c.px(knob[0] + d, knob[1] + d, colour)
        return
    c.fill_rect(6 + ox, 1, 14 + ox, 14, DOOR_BROWN)  # frame
    c.rect(6 + ox, 1, 14 + ox, 14, DOOR_DARK)
    c.fill_rect(8 + ox, 3, 12 + ox, 14, BLACK)       # dark doorway
    c.fill_poly(leaf, DOOR_BROWN)
    c.line(3 + ox, 4, 3 + ox, 13, DOOR_LIGHT)
    c.poly(leaf, DOOR_DARK)
    c.px(knob[0], knob[1], YELLOW)


def draw_info(zoom=1):
    """32 x 31, 256 colours: a bold blue serif "i" in a blue ring on grey."""
    c = Canvas(32, 31, SILVER, scale=supersampling(zoom), zoom=zoom)
    cx, cy = 15.5, 15.0
    c.fill_circle(cx + 1, cy + 1, 14.0, GREY)                   # shadow
    c.fill_circle(cx, cy, 14.0, NAVY)                           # ring
    c.fill_circle(cx, cy, 13.0, (0x30, 0x50, 0xD0))
    # Inside the ring: white, shading to a pale blue at the bottom right.
    c.fill_circle(cx, cy, 11.3, lambda x, y: lerp(
        WHITE, (0xB8, 0xC8, 0xF0), max(0.0, min(1.0, ((x - cx) + (y - cy)) / 28 + 0.4))))
    ink = (0x00, 0x20, 0xB0)
    c.fill_circle(cx, 8.0, 2.3, ink)                            # dot
    c.fill_rect(14, 12, 17, 21, ink)                            # stem
    c.fill_poly([(11.5, 11.5), (17.5, 11.5), (17.5, 14.5), (11.5, 13.5)], ink)
    c.fill_rect(11, 21, 20, 22, ink)                            # foot serif
    return c.resolve()


def draw_logo(zoom=1):
    """200 x 50, true colour: the About-box banner. Only the left 193 x 49
    pixels are shown, so nothing important goes further right or down."""
    def band(x, y):
        t = max(0.0, min(1.0, x / 199.0))
        top = lerp((0x00, 0x08, 0x40), (0x40, 0x78, 0xD8), t)
        return lerp(top, lerp(top, BLACK, 0.35), max(0.0, min(1.0, y / 49.0)))

    c = Canvas(200, 50, band, scale=supersampling(zoom), zoom=zoom)
    c.fill_rect(0, 0, 199, 0, lambda x, y: lerp(band(x, y), WHITE, 0.35))

    # A disk seen from above: tracks, sectors, one sector lit up.
    cx, cy, r = 25.0, 24.0, 20.5
    c.fill_circle(cx + 1, cy + 1, r, lambda x, y: lerp(band(x, y), BLACK, 0.5))
    c.fill_circle(cx, cy, r, (0x2A, 0x20, 0x18))
    for k in range(6):
        tr = 9.0 + k * 2.0
        c.ring(cx, cy, tr + 0.35, tr - 0.35, (0x48, 0x3A, 0x2C))
    sectors = 21
    for k in range(sectors):
        a = 2 * math.pi * k / sectors
        c.thick_line(cx + 8.5 * math.cos(a), cy + 8.5 * math.sin(a),
                     cx + r * math.cos(a), cy + r * math.sin(a),
                     0.45, (0x48, 0x3A, 0x2C))
    step = 360.0 / sectors
    c.wedge(cx, cy, 11.0, 19.0, -3 * step, -2 * step, (0xFF, 0xC8, 0x40))
    c.wedge(cx, cy, 11.0, 19.0, -2 * step, -1 * step, (0xE0, 0x88, 0x20))
    c.ring(cx, cy, r, r - 0.7, (0x70, 0x68, 0x60))
    c.fill_circle(cx, cy, 7.0, (0x90, 0x88, 0x80))             # hub ring
    c.fill_circle(cx, cy, 4.0, band)                            # spindle hole

    c = c.resolve()

    # Name and subtitle in the blocky font, with a drop shadow.
    title = "SEKTORSKOP"
    tx, ty = 56, 9
    draw_text(c, tx + 2, ty + 2, title, (0x00, 0x00, 0x20), sx=2, sy=2, gap=1)
    # The lower half of the letters (from their fifth font row) picks up a
    # light yellow tint.
    draw_text(c, tx, ty, title, lambda x, y: (0xFF, 0xF0, 0xB0) if y >= ty + 7.5 else WHITE, sx=2, sy=2, gap=1)
    sub = "D64 DISK IMAGE VIEWER"
    draw_text(c, tx + 1, ty + 24, sub, (0x00, 0x00, 0x20))
    draw_text(c, tx, ty + 23, sub, (0xB8, 0xD0, 0xFF))
    assert tx + text_width(title, 2) + 2 <= 193 and tx + text_width(sub) + 1 <= 193
    return c


# --------------------------------------------------------------------------
# The C64's two character sets, our own designs
# --------------------------------------------------------------------------
#
# Each glyph is 8 x 8 pixels, indexed by its screen code (the index into the
# C64's character memory); reverse video, the code plus 128, is drawn
# inverted by the window and is not kept here. The look is the C64's:
# vertical strokes two pixels wide, horizontal ones a pixel high, capitals
# and digits in rows 0-6 and columns 0-6 (mostly 1-6), so that neighbours keep
# a pixel apart; lower-case letters from row 2, descenders in row 7; the
# box-drawing lines meet in row 3 and columns 3-4.
#
# A band starts with the screen code of its first glyph (and of its last),
# then short names (colN and rowN: a line in the Nth column or row; edges:
# lines along the cell's sides); the eight rows below show the glyphs side
# by side, X for ink. The lines of the one-eighth columns are two pixels
# wide, towards the middle, so they stay apart from the quarter blocks.
#
# The lower/upper-case set is the upper-case/graphics set with the small
# letters at 01-1A, the capitals at 41-5A and the four graphics of
# C64_LOWER_ONLY. Its checker board at 5E has paper in the top-left square,
# as in the C64's character ROM (its lower/upper-case half reads $33 $33 $CC
# $CC ... there) and as its text says: U+1FB96 INVERSE CHECKER BOARD FILL
# (image/ScreenCodes.h; U+1FB95, the checker board, has ink there).

C64_UPPER = """
00-07 @        A        B        C        D        E        F        G
      ..XXXX.. ...XX... .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .XXXXXX. ..XXXX..
      .XX..XX. ..XXXX.. .XX..XX. .XX..XX. .XX.XX.. .XX..... .XX..... .XX..XX.
      .XX.XXX. .XX..XX. .XX..XX. .XX..... .XX..XX. .XX..... .XX..... .XX.....
      .XX.XXX. .XXXXXX. .XXXXX.. .XX..... .XX..XX. .XXXXX.. .XXXXX.. .XX.XXX.
      .XX.XXX. .XX..XX. .XX..XX. .XX..... .XX..XX. .XX..... .XX..... .XX..XX.
      .XX..... .XX..XX. .XX..XX. .XX..XX. .XX.XX.. .XX..... .XX..... .XX..XX.
      ..XXXX.. .XX..XX. .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .XX..... ..XXXXX.
      ........ ........ ........ ........ ........ ........ ........ ........

08-0F H        I        J        K        L        M        N        O
      .XX..XX. ..XXXX.. ...XXXX. .XX..XX. .XX..... XX...XX. .XX..XX. ..XXXX..
      .XX..XX. ...XX... ....XX.. .XX.XX.. .XX..... XXX.XXX. .XXX.XX. .XX..XX.
      .XX..XX. ...XX... ....XX.. .XXXX... .XX..... XXXXXXX. .XXXXXX. .XX..XX.
      .XXXXXX. ...XX... ....XX.. .XXX.... .XX..... XX.X.XX. .XX.XXX. .XX..XX.
      .XX..XX. ...XX... ....XX.. .XXXX... .XX..... XX...XX. .XX..XX. .XX..XX.
      .XX..XX. ...XX... .XX.XX.. .XX.XX.. .XX..... XX...XX. .XX..XX. .XX..XX.
      .XX..XX. ..XXXX.. ..XXX... .XX..XX. .XXXXXX. XX...XX. .XX..XX. ..XXXX..
      ........ ........ ........ ........ ........ ........ ........ ........

10-17 P        Q        R        S        T        U        V        W
      .XXXXX.. ..XXXX.. .XXXXX.. ..XXXX.. .XXXXXX. .XX..XX. .XX..XX. XX...XX.
      .XX..XX. .XX..XX. .XX..XX. .XX..XX. ...XX... .XX..XX. .XX..XX. XX...XX.
      .XX..XX. .XX..XX. .XX..XX. .XX..... ...XX... .XX..XX. .XX..XX. XX...XX.
      .XXXXX.. .XX..XX. .XXXXX.. ..XXXX.. ...XX... .XX..XX. .XX..XX. XX.X.XX.
      .XX..... .XX..XX. .XXXX... .....XX. ...XX... .XX..XX. .XX..XX. XXXXXXX.
      .XX..... ..XXXX.. .XX.XX.. .XX..XX. ...XX... .XX..XX. ..XXXX.. XXX.XXX.
      .XX..... ....XXX. .XX..XX. ..XXXX.. ...XX... ..XXXX.. ...XX... XX...XX.
      ........ ........ ........ ........ ........ ........ ........ ........

18-1F X        Y        Z        [        £        ]        ↑        ←
      .XX..XX. .XX..XX. .XXXXXX. ..XXXX.. ...XXX.. ..XXXX.. ...XX... ........
      .XX..XX. .XX..XX. .....XX. ..XX.... ..XX.XX. ....XX.. ..XXXX.. ..X.....
      ..XXXX.. .XX..XX. ....XX.. ..XX.... ..XX.... ....XX.. .XXXXXX. .XX.....
      ...XX... ..XXXX.. ...XX... ..XX.... .XXXXX.. ....XX.. ...XX... XXXXXXXX
      ..XXXX.. ...XX... ..XX.... ..XX.... ..XX.... ....XX.. ...XX... .XX.....
      .XX..XX. ...XX... .XX..... ..XX.... .XX..... ....XX.. ...XX... ..X.....
      .XX..XX. ...XX... .XXXXXX. ..XXXX.. XXXXXXX. ..XXXX.. ...XX... ........
      ........ ........ ........ ........ ........ ........ ........ ........

20-27 space    !        "        #        $        %        &        '
      ........ ...XX... .XX..XX. .XX..XX. ...XX... ........ ..XXX... ...XX...
      ........ ...XX... .XX..XX. .XX..XX. ..XXXXX. XX...XX. .XX.XX.. ...XX...
      ........ ...XX... .XX..XX. XXXXXXXX .XX..... XX..XX.. ..XXX... ..XX....
      ........ ...XX... ........ .XX..XX. ..XXXX.. ...XX... .XXX.XX. ........
      ........ ...XX... ........ XXXXXXXX .....XX. ..XX.... XX.XXX.. ........
      ........ ........ ........ .XX..XX. .XXXXX.. .XX..XX. XX..XX.. ........
      ........ ...XX... ........ .XX..XX. ...XX... XX...XX. .XXX.XX. ........
      ........ ........ ........ ........ ........ ........ ........ ........

28-2F (        )        *        +        ,        -        .        /
      ....XX.. ..XX.... ........ ........ ........ ........ ........ .....XX.
      ...XX... ...XX... .XX..XX. ...XX... ........ ........ ........ ....XX..
      ..XX.... ....XX.. ..XXXX.. ...XX... ........ ........ ........ ....XX..
      ..XX.... ....XX.. XXXXXXXX .XXXXXX. ........ .XXXXXX. ........ ...XX...
      ..XX.... ....XX.. ..XXXX.. ...XX... ........ ........ ........ ..XX....
      ...XX... ...XX... .XX..XX. ...XX... ...XX... ........ ...XX... ..XX....
      ....XX.. ..XX.... ........ ........ ...XX... ........ ...XX... .XX.....
      ........ ........ ........ ........ ..XX.... ........ ........ ........

30-37 0        1        2        3        4        5        6        7
      ..XXXX.. ...XX... ..XXXX.. ..XXXX.. ....XX.. .XXXXXX. ..XXXX.. .XXXXXX.
      .XX..XX. ..XXX... .XX..XX. .XX..XX. ...XXX.. .XX..... .XX..XX. .....XX.
      .XX.XXX. ...XX... .....XX. .....XX. ..XXXX.. .XXXXX.. .XX..... ....XX..
      .XXXXXX. ...XX... ...XXX.. ...XXX.. .XX.XX.. .....XX. .XXXXX.. ...XX...
      .XXX.XX. ...XX... ..XX.... .....XX. .XXXXXX. .....XX. .XX..XX. ...XX...
      .XX..XX. ...XX... .XX..... .XX..XX. ....XX.. .XX..XX. .XX..XX. ...XX...
      ..XXXX.. .XXXXXX. .XXXXXX. ..XXXX.. ....XX.. ..XXXX.. ..XXXX.. ...XX...
      ........ ........ ........ ........ ........ ........ ........ ........

38-3F 8        9        :        ;        <        =        >        ?
      ..XXXX.. ..XXXX.. ........ ........ ....XX.. ........ ..XX.... ..XXXX..
      .XX..XX. .XX..XX. ...XX... ...XX... ...XX... ........ ...XX... .XX..XX.
      .XX..XX. .XX..XX. ...XX... ...XX... ..XX.... .XXXXXX. ....XX.. .....XX.
      ..XXXX.. ..XXXXX. ........ ........ .XX..... ........ .....XX. ....XX..
      .XX..XX. .....XX. ...XX... ...XX... ..XX.... .XXXXXX. ....XX.. ...XX...
      .XX..XX. .XX..XX. ...XX... ...XX... ...XX... ........ ...XX... ........
      ..XXXX.. ..XXXX.. ........ ..XX.... ....XX.. ........ ..XX.... ...XX...
      ........ ........ ........ ........ ........ ........ ........ ........

40-47 ─        ♠        col4     row4     row3     row2     row6     col3
      ........ ...XX... ...XX... ........ ........ ........ ........ ..XX....
      ........ ..XXXX.. ...XX... ........ ........ XXXXXXXX ........ ..XX....
      ........ .XXXXXX. ...XX... ........ XXXXXXXX ........ ........ ..XX....
      XXXXXXXX XXXXXXXX ...XX... XXXXXXXX ........ ........ ........ ..XX....
      ........ XXXXXXXX ...XX... ........ ........ ........ ........ ..XX....
      ........ XXXXXXXX ...XX... ........ ........ ........ XXXXXXXX ..XX....
      ........ .X.XX.X. ...XX... ........ ........ ........ ........ ..XX....
      ........ ..XXXX.. ...XX... ........ ........ ........ ........ ..XX....

48-4F col6     ╮        ╰        ╯        └edges   ╲        ╱        ┌edges
      ....XX.. ........ ...XX... ...XX... X....... X....... .......X XXXXXXXX
      ....XX.. ........ ...XX... ...XX... X....... XX...... ......XX X.......
      ....XX.. ........ ...XX... ...XX... X....... .XX..... .....XX. X.......
      ....XX.. XXX..... .....XXX XXX..... X....... ..XX.... ....XX.. X.......
      ....XX.. ...XX... ........ ........ X....... ...XX... ...XX... X.......
      ....XX.. ...XX... ........ ........ X....... ....XX.. ..XX.... X.......
      ....XX.. ...XX... ........ ........ X....... .....XX. .XX..... X.......
      ....XX.. ...XX... ........ ........ XXXXXXXX ......XX XX...... X.......

50-57 ┐edges   ●        row7     ♥        col2     ╭        ╳        ○
      XXXXXXXX ........ ........ .XX..XX. .XX..... ........ X......X ........
      .......X ..XXXX.. ........ XXXXXXXX .XX..... ........ XX....XX ..XXXX..
      .......X .XXXXXX. ........ XXXXXXXX .XX..... ........ .XX..XX. .XX..XX.
      .......X XXXXXXXX ........ XXXXXXXX .XX..... .....XXX ..XXXX.. XX....XX
      .......X XXXXXXXX ........ .XXXXXX. .XX..... ...XX... ...XX... XX....XX
      .......X .XXXXXX. ........ ..XXXX.. .XX..... ...XX... ..XXXX.. .XX..XX.
      .......X ..XXXX.. XXXXXXXX ...XX... .XX..... ...XX... .XX..XX. ..XXXX..
      .......X ........ ........ ........ .XX..... ...XX... XX....XX ........

58-5F ♣        col7     ♦        ┼        ▌shade   │        π        ◥
      ...XX... .....XX. ...XX... ...XX... XX...... ...XX... ........ XXXXXXXX
      ..XXXX.. .....XX. ..XXXX.. ...XX... ..XX.... ...XX... ........ .XXXXXXX
      ..XXXX.. .....XX. .XXXXXX. ...XX... XX...... ...XX... XXXXXXX. ..XXXXXX
      .X.XX.X. .....XX. XXXXXXXX XXXXXXXX ..XX.... ...XX... .XX.XX.. ...XXXXX
      XXXXXXXX .....XX. .XXXXXX. ...XX... XX...... ...XX... .XX.XX.. ....XXXX
      XXXXXXXX .....XX. ..XXXX.. ...XX... ..XX.... ...XX... .XX.XX.. .....XXX
      .X.XX.X. .....XX. ...XX... ...XX... XX...... ...XX... .XX..XX. ......XX
      ..XXXX.. .....XX. ........ ...XX... ..XX.... ...XX... ........ .......X

60-67 blank    ▌        ▄        ▔        ▁        ▏        ▒        ▕
      ........ XXXX.... ........ XXXXXXXX ........ X....... XX..XX.. .......X
      ........ XXXX.... ........ ........ ........ X....... ..XX..XX .......X
      ........ XXXX.... ........ ........ ........ X....... XX..XX.. .......X
      ........ XXXX.... ........ ........ ........ X....... ..XX..XX .......X
      ........ XXXX.... XXXXXXXX ........ ........ X....... XX..XX.. .......X
      ........ XXXX.... XXXXXXXX ........ ........ X....... ..XX..XX .......X
      ........ XXXX.... XXXXXXXX ........ ........ X....... XX..XX.. .......X
      ........ XXXX.... XXXXXXXX ........ XXXXXXXX X....... ..XX..XX .......X

68-6F ▄shade   ◤        right¼   ├        ▗        └        ┐        ▂
      ........ XXXXXXXX ......XX ...XX... ........ ...XX... ........ ........
      ........ XXXXXXX. ......XX ...XX... ........ ...XX... ........ ........
      ........ XXXXXX.. ......XX ...XX... ........ ...XX... ........ ........
      ........ XXXXX... ......XX ...XXXXX ........ ...XXXXX XXXXX... ........
      XX..XX.. XXXX.... ......XX ...XX... ....XXXX ........ ...XX... ........
      ..XX..XX XXX..... ......XX ...XX... ....XXXX ........ ...XX... ........
      XX..XX.. XX...... ......XX ...XX... ....XXXX ........ ...XX... XXXXXXXX
      ..XX..XX X....... ......XX ...XX... ....XXXX ........ ...XX... XXXXXXXX

70-77 ┌        ┴        ┬        ┤        ▎        ▍        right⅜   upper¼
      ........ ...XX... ........ ...XX... XX...... XXX..... .....XXX XXXXXXXX
      ........ ...XX... ........ ...XX... XX...... XXX..... .....XXX XXXXXXXX
      ........ ...XX... ........ ...XX... XX...... XXX..... .....XXX ........
      ...XXXXX XXXXXXXX XXXXXXXX XXXXX... XX...... XXX..... .....XXX ........
      ...XX... ........ ...XX... ...XX... XX...... XXX..... .....XXX ........
      ...XX... ........ ...XX... ...XX... XX...... XXX..... .....XXX ........
      ...XX... ........ ...XX... ...XX... XX...... XXX..... .....XXX ........
      ...XX... ........ ...XX... ...XX... XX...... XXX..... .....XXX ........

78-7F upper⅜   ▃        ┘edges   ▖        ▝        ┘        ▘        ▚
      XXXXXXXX ........ .......X ........ ....XXXX ...XX... XXXX.... XXXX....
      XXXXXXXX ........ .......X ........ ....XXXX ...XX... XXXX.... XXXX....
      XXXXXXXX ........ .......X ........ ....XXXX ...XX... XXXX.... XXXX....
      ........ ........ .......X ........ ....XXXX XXXXX... XXXX.... XXXX....
      ........ ........ .......X XXXX.... ........ ........ ........ ....XXXX
      ........ XXXXXXXX .......X XXXX.... ........ ........ ........ ....XXXX
      ........ XXXXXXXX .......X XXXX.... ........ ........ ........ ....XXXX
      ........ XXXXXXXX XXXXXXXX XXXX.... ........ ........ ........ ....XXXX
"""

C64_LOWER_ONLY = """
01-08 a        b        c        d        e        f        g        h
      ........ .XX..... ........ .....XX. ........ ...XXX.. ........ .XX.....
      ........ .XX..... ........ .....XX. ........ ..XX.... ........ .XX.....
      ..XXXX.. .XXXXX.. ..XXXX.. ..XXXXX. ..XXXX.. .XXXXX.. ..XXXXX. .XXXXX..
      .....XX. .XX..XX. .XX..... .XX..XX. .XX..XX. ..XX.... .XX..XX. .XX..XX.
      ..XXXXX. .XX..XX. .XX..... .XX..XX. .XXXXXX. ..XX.... .XX..XX. .XX..XX.
      .XX..XX. .XX..XX. .XX..... .XX..XX. .XX..... ..XX.... ..XXXXX. .XX..XX.
      ..XXXXX. .XXXXX.. ..XXXX.. ..XXXXX. ..XXXX.. ..XX.... .....XX. .XX..XX.
      ........ ........ ........ ........ ........ ........ .XXXXX.. ........

09-10 i        j        k        l        m        n        o        p
      ...XX... .....XX. .XX..... ..XXX... ........ ........ ........ ........
      ........ ........ .XX..... ...XX... ........ ........ ........ ........
      ..XXX... .....XX. .XX..XX. ...XX... XXXXXX.. .XXXXX.. ..XXXX.. .XXXXX..
      ...XX... .....XX. .XX.XX.. ...XX... XX.X.XX. .XX..XX. .XX..XX. .XX..XX.
      ...XX... .....XX. .XXXX... ...XX... XX.X.XX. .XX..XX. .XX..XX. .XX..XX.
      ...XX... .....XX. .XX.XX.. ...XX... XX.X.XX. .XX..XX. .XX..XX. .XXXXX..
      ..XXXX.. .XX..XX. .XX..XX. ..XXXX.. XX.X.XX. .XX..XX. ..XXXX.. .XX.....
      ........ ..XXXX.. ........ ........ ........ ........ ........ .XX.....

11-18 q        r        s        t        u        v        w        x
      ........ ........ ........ ..XX.... ........ ........ ........ ........
      ........ ........ ........ ..XX.... ........ ........ ........ ........
      ..XXXXX. .XXXXX.. ..XXXXX. .XXXXX.. .XX..XX. .XX..XX. XX...XX. .XX..XX.
      .XX..XX. .XX..XX. .XX..... ..XX.... .XX..XX. .XX..XX. XX.X.XX. ..XXXX..
      .XX..XX. .XX..... ..XXXX.. ..XX.... .XX..XX. .XX..XX. XX.X.XX. ...XX...
      ..XXXXX. .XX..... .....XX. ..XX.... .XX..XX. ..XXXX.. XXXXXXX. ..XXXX..
      .....XX. .XX..... .XXXXX.. ...XXX.. ..XXXXX. ...XX... .XX.XX.. .XX..XX.
      .....XX. ........ ........ ........ ........ ........ ........ ........

19-1A y        z
      ........ ........
      ........ ........
      .XX..XX. .XXXXXX.
      .XX..XX. ....XX..
      .XX..XX. ...XX...
      ..XXXXX. ..XX....
      .....XX. .XXXXXX.
      .XXXXX.. ........

5E-5F checker  stripes╲
      ..XX..XX XX..XX..
      ..XX..XX .XX..XX.
      XX..XX.. ..XX..XX
      XX..XX.. X..XX..X
      ..XX..XX XX..XX..
      ..XX..XX .XX..XX.
      XX..XX.. ..XX..XX
      XX..XX.. X..XX..X

69    stripes╱
      ..XX..XX
      .XX..XX.
      XX..XX..
      X..XX..X
      ..XX..XX
      .XX..XX.
      XX..XX..
      X..XX..X

7A    ✓
      ........
      ......XX
      .....XX.
      ....XX..
      XX.XX...
      .XXX....
      ..X.....
      ........
"""


def parse_glyph_bands(text):
    """{screen code: 8 rows of '.'/'X'} of the bands in text."""
    glyphs = {}
    lines = text.strip('\n').split('\n')
    k = 0
    while k < len(lines):
        if not lines[k].strip():
            k += 1
            continue
        first = int(lines[k].split()[0].split('-')[0], 16)
        rows = [line.split() for line in lines[k + 1:k + 9]]
        count = len(rows[0])
        if len(rows) != 8 or any(len(r) != count for r in rows):
            sys.exit('glyph band %02X: eight rows of %d glyphs expected' % (first, count))
        for g in range(count):
            glyph = [r[g] for r in rows]
            if any(len(r) != 8 or set(r) - set('.X') for r in glyph) or first + g in glyphs:
                sys.exit('glyph %02X: eight rows of eight "." or "X", once' % (first + g))
            glyphs[first + g] = glyph
        k += 9
    return glyphs


def c64_sets():
    """The two sets, each a list of 128 glyphs by screen code, and the codes
    of the upper-case/graphics set that are text (letters, digits, signs)
    rather than graphics."""
    upper = parse_glyph_bands(C64_UPPER)
    if sorted(upper) != list(range(128)):
        sys.exit('the upper-case/graphics set needs glyphs 00-7F')
    lower = dict(upper)
    for code in range(0x01, 0x1B):        # the capitals move up by 40
        lower[code + 0x40] = upper[code]
    lower.update(parse_glyph_bands(C64_LOWER_ONLY))
    sets = [[upper[c] for c in range(128)], [lower[c] for c in range(128)]]
    # Two codes of a set share a glyph only where they stand for the same
    # character: a glyph pasted twice by mistake stops the script.
    same = {(0x20, 0x60), (0x40, 0x43), (0x42, 0x5D)}   # blanks; the middle lines
    for glyphs in sets:
        first = {}
        for code, glyph in enumerate(glyphs):
            other = first.setdefault(tuple(glyph), code)
            if other != code and (other, code) not in same:
                sys.exit('glyphs %02X and %02X are the same' % (other, code))
    return sets, set(range(0x40))


# Each design row and column is repeated a whole number of times at every
# screen size, so the glyphs stay crisp. The graphics all take the same
# repeats, so that lines meet and blocks tile: at 125 % the outer columns
# double (every stroke keeps its two pixels) and rows 1 and 5; at 150 % one
# column of each pair (so every vertical stroke is three pixels) and rows 1,
# 2, 5 and 7. The halves of a cell are halves at every size.
C64_REPEATS = {
    1: ([1] * 8, [1] * 8),
    1.25: ([1, 2, 1, 1, 1, 2, 1, 1], [2, 1, 1, 1, 1, 1, 1, 2]),
    1.5: ([1, 2, 2, 1, 1, 2, 1, 2], [2, 1, 2, 1, 2, 1, 2, 1]),
    2: ([2] * 8, [2] * 8),
}


def _doubled(repeats):
    return [k for k, n in enumerate(repeats) if n == 2]


def _choose(groups, default, cost):
    """The lines (rows or columns) to double: as many from each group as the
    default doubles there, the cheapest, then the nearest to the default."""
    chosen = []
    for group in groups:
        want = [k for k in default if k in group]
        best = None
        for pick in itertools.combinations(group, len(want)):
            key = (sum(cost(k) for k in pick), sum(abs(a - b) for a, b in zip(pick, want)))
            if best is None or key < best[0]:
                best = (key, pick)
        chosen += list(best[1])
    return chosen


def c64_text_repeats(glyph, zoom):
    """The repeats of a letter, digit or sign. Rows: the cap line, the small
    letters' top (row 2) and the base line stay where the graphics' repeats
    put them, and within rows 0-1 and 2-6 the rows doubled are those where no
    bar gets thicker (ink with none above or below it). Columns, at 125 %:
    blank ones first, so a letter as wide as M keeps two-pixel strokes."""
    rows, cols = C64_REPEATS[zoom]
    if zoom not in (1.25, 1.5):
        return rows, cols

    def ink(r, c):
        return 0 <= r < 8 and glyph[r][c] == 'X'

    def row_cost(r):
        return sum(1 for c in range(8) if ink(r, c) and not ink(r - 1, c) and not ink(r + 1, c))

    picked = _choose([range(0, 2), range(2, 7), range(7, 8)], _doubled(rows), row_cost)
    rows = [2 if r in picked else 1 for r in range(8)]
    if zoom == 1.25:
        picked = _choose([range(8)], _doubled(cols), lambda c: sum(ink(r, c) for r in range(8)))
        cols = [2 if c in picked else 1 for c in range(8)]
    return rows, cols


def draw_c64_sheet(cells, text, zoom=1):
    """Glyph cells 16 across, row by row, black ink on white: 1 bit per
    pixel. text holds the indexes of the cells that are letters or signs."""
    cell = int(8 * zoom)
    c = Canvas(16 * cell, (len(cells) + 15) // 16 * cell, WHITE)
    for k, glyph in enumerate(cells):
        rows, cols = c64_text_repeats(glyph, zoom) if k in text else C64_REPEATS[zoom]
        assert sum(rows) == sum(cols) == cell
        ys = [r for r in range(8) for _ in range(rows[r])]   # design row of each pixel row
        xs = [i for i in range(8) for _ in range(cols[i])]
        ox, oy = (k % 16) * cell, (k // 16) * cell
        for y in range(cell):
            for x in range(cell):
                if glyph[ys[y]][xs[x]] == 'X':
                    c.data[oy + y][ox + x] = BLACK
    return c


# The glyphs of the lower/upper-case set that the upper-case/graphics set
# does not have at the same screen code, in the order of its sheet: the
# small letters, then four graphics. The window takes the rest, its capitals
# at 41-5A among them, from the other sheet (win/C64Font.cpp).
C64_LOWER_OWN = list(range(0x01, 0x1B)) + [0x5E, 0x5F, 0x69, 0x7A]


def c64_sheets():
    """(name, cells, text cells) of the two sheets: every glyph of the
    upper-case/graphics set by screen code (16 x 8), and the lower/upper-case
    set's own (16 x 2)."""
    (upper, lower), text = c64_sets()
    own = [lower[code] for code in C64_LOWER_OWN]
    return [('c64-upper', upper, text), ('c64-lower', own, set(range(26)))]


def c64_glyph_rows(sheet, count):
    """The 8 rows of each of the first `count` cells of a 100 % sheet, each a
    byte, the leftmost pixel in bit 7, 1 for ink."""
    glyphs = []
    for k in range(count):
        ox, oy = (k % 16) * 8, (k // 16) * 8
        glyphs.append([sum(0x80 >> x for x in range(8) if sheet.data[oy + y][ox + x] == BLACK)
                       for y in range(8)])
    return glyphs


def write_c64_glyphs(path):
    """image/C64Glyphs.h: both sets' 128 glyphs at 100 %, read back from the
    sheets the window draws from, the lower/upper-case set completed from
    the other one as win/C64Font.cpp completes it."""
    sheets = {name: (draw_c64_sheet(cells, text, 1), len(cells)) for name, cells, text in c64_sheets()}
    upper = c64_glyph_rows(*sheets['c64-upper'])
    own = c64_glyph_rows(*sheets['c64-lower'])
    lower = list(upper)
    for code in range(0x01, 0x1B):
        lower[code + 0x40] = upper[code]
    for k, code in enumerate(C64_LOWER_OWN):
        lower[code] = own[k]
    lines = ['// Drawn by scripts/art/draw_art.py from the glyph sheets of ui/res at 100 %:',
             '// do not edit. The C64\'s two character sets as the window draws them, by',
             '// screen code 0-127 (reverse video, the code plus 128, is the glyph',
             '// inverted): 8 rows a glyph from the top, a byte a row, the leftmost pixel',
             '// in bit 7, 1 for ink.',
             '#pragma once', '', '#include <cstdint>', '',
             'namespace c64_glyphs {', '']
    for name, glyphs, what in (('kUpperGraphics', upper, 'upper-case/graphics'),
                               ('kLowerUpper', lower, 'lower/upper-case')):
        lines.append('// The %s set.' % what)
        lines.append('inline constexpr std::uint8_t %s[128][8] = {' % name)
        for code, rows in enumerate(glyphs):
            lines.append('    {%s},  // %02X' % (', '.join('0x%02X' % r for r in rows), code))
        lines += ['};', '']
    lines += ['}  // namespace c64_glyphs', '']
    with open(path, 'w', newline='\n') as f:
        f.write('\n'.join(lines))


# --------------------------------------------------------------------------

def cut(canvas, w, h):
    """The top-left w x h design pixels of a picture (at its zoom)."""
    out = Canvas(w, h, zoom=canvas.z)
    out.data = [row[:out.w] for row in canvas.data[:out.h]]
    return out


def supersampling(zoom):
    """Sub-pixels per pixel (across and down) of the smooth pictures: about
    the same number per design pixel at every size."""
    return max(2, int(4 / zoom + 0.5))


def check_key(canvas, name):
    """The bottom-left pixel is the transparent colour of a glyph bitmap."""
    if canvas.data[canvas.h - 1][0] != KEY:
        sys.exit('%s: bottom-left pixel is not the transparent colour' % name)


# The screen sizes the pictures are drawn for, and the file name suffix of
# each (ui/Artwork.cpp picks one by the screen's resolution).
SIZES = ((1, ''), (1.25, '-125'), (1.5, '-150'), (2, '-200'))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = sys.argv[1:]
    if args[:1] == ['--out'] and len(args) == 2:
        out = glyphs_out = args[1]
    elif not args:
        out = os.path.join(root, 'ui', 'res')
        glyphs_out = os.path.join(root, 'image')
    else:
        sys.exit('usage: draw_art.py [--out DIR]')
    os.makedirs(out, exist_ok=True)

    # Every size Windows asks for at 100 % to 200 %: 16, 20, 24 and 32 for
    # captions and lists, 32, 40, 48 and 64 for Alt+Tab and the desktop.
    write_ico(os.path.join(out, 'floppy.ico'),
              [draw_floppy_32(), draw_floppy_16(), draw_floppy_16(1.25)] +
              [draw_floppy_32(z) for z in (0.75, 1.25, 1.5, 2)])

    for zoom, suffix in SIZES:
        glyphs = {
            'next': (draw_two_state(lambda c, ox, d: draw_arrow(c, ox, ARROW_RIGHT, ARROW_RIGHT_SHADE, d), zoom), 4),
            'back': (draw_two_state(lambda c, ox, d: draw_arrow(
                c, ox, mirror(ARROW_RIGHT), mirror_lines(ARROW_RIGHT_SHADE), d), zoom), 4),
            'open': (draw_open(zoom), 4),
            'exit': (draw_two_state(draw_door, zoom), 8),
        }
        for name, (canvas, bpp) in glyphs.items():
            check_key(canvas, name)
            write_bmp(os.path.join(out, name + suffix + '.bmp'), canvas, bpp)
        write_bmp(os.path.join(out, 'info' + suffix + '.bmp'), draw_info(zoom), 8)
        for name, cells, text in c64_sheets():
            write_bmp(os.path.join(out, name + suffix + '.bmp'), draw_c64_sheet(cells, text, zoom), 1)
    # The logo once, at 200 %, cut to what the About box shows, in 256
    # colours, dithered: the About box makes it smaller for smaller screens
    # (win::Bitmap), where the dither evens out.
    write_bmp(os.path.join(out, 'logo.bmp'), cut(draw_logo(2), 193, 49), 8, dithered=True)
    write_c64_glyphs(os.path.join(glyphs_out, 'C64Glyphs.h'))
    print('artwork written to', out)


if __name__ == '__main__':
    main()
