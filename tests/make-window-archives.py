#!/usr/bin/env python3
"""Writes the folder of images and archives that the browsing and window tests
step through, with Debian's cc1541, zip and gzip.

  make-window-archives.py OUT_DIR

OUT_DIR/packs holds, in the viewer's name order:

  a.d64          ALPHA
  b pack.zip     One.D81 (ONE), sub/three.d71 (THREE), two.d64 (TWO) in their
                 name order; besides them the folder sub/, notes.txt and
                 inner.zip (a zip of a D64), which are no images
  c.d64.gz       GAMMA, the gzip naming its image c.d64
  d.d6z          DELTA, the gzip naming none (the image is d.d64)
  e.zip          a zip cut short before its end record
  f.zip          bad.prg (its CRC-32 wrong), good.d64 (GOOD), short.d81 (1000
                 bytes, no D81's size)
  g.d64          LAST

Each image is a disk of the name given, with the program HELLO (10
PRINT"HELLO" / 20 GOTO 10); IDs are AA 2A, 11 3D and so on.
OUT_DIR/partition/parts.zip holds parts.d81 (PARTS): HELLO, and GAMES, a
1581 partition that is a sub-directory, holding INSIDE (HELLO's bytes).
OUT_DIR/plain holds b pack.zip's images and parts.d81 unpacked. The same bytes every time. When cc1541,
zip or gzip is missing, OUT_DIR/missing.txt names it and the tests are
skipped (they fail under CI=true).
"""

import os
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

HELLO = bytes.fromhex("0108") + bytes.fromhex("0e080a0099") + b'"HELLO"' + b"\0" + \
    bytes.fromhex("170814008920") + b"10\0" + b"\0\0"


def run(args, cwd, **kw):
    if args[0] == "zip":
        fixed_times(Path(cwd))
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, **kw)


def disk(path, name, disk_id):
    """A disk of cc1541's with HELLO on it; cc1541 tells the format by the
    extension in small letters."""
    made = path.with_name("new" + path.suffix.lower())
    made.unlink(missing_ok=True)
    run(["cc1541", "-q", "-n", name, "-i", disk_id, "-f", "hello", "-w", str(path.parent / "hello.prg"), made.name],
        path.parent)
    made.replace(path)


def fixed_times(folder):
    """The files' times, which zip and gzip store, the same every time."""
    for f in [folder] + list(folder.rglob("*")):
        os.utime(f, (1_000_000_000, 1_000_000_000))


def gzip(source, target, keep_name):
    fixed_times(source.parent)
    with open(target, "wb") as f:
        subprocess.run(["gzip", "-9", "-c"] + ([] if keep_name else ["-n"]) + [source.name], cwd=source.parent,
                       check=True, stdout=f)


def main():
    out = Path(sys.argv[1])
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    missing = [tool for tool in ("cc1541", "zip", "gzip") if not shutil.which(tool)]
    if missing:
        (out / "missing.txt").write_text(" ".join(missing) + "\n")
        return
    packs, plain, work = out / "packs", out / "plain", out / "work"
    for d in (packs, plain, work / "sub"):
        d.mkdir(parents=True)
    (work / "hello.prg").write_bytes(HELLO)
    (work / "sub" / "hello.prg").write_bytes(HELLO)

    disk(work / "a.d64", "alpha", "aa 2a")
    shutil.move(str(work / "a.d64"), packs / "a.d64")
    disk(work / "g.d64", "last", "gg 2a")
    shutil.move(str(work / "g.d64"), packs / "g.d64")

    # The pack: images in a folder and beside it, and members that are none.
    disk(work / "two.d64", "two", "22 2a")
    disk(work / "One.D81", "one", "11 3d")
    disk(work / "sub" / "three.d71", "three", "33 2a")
    (work / "notes.txt").write_bytes(b"The disks of the pack.\n")
    run(["zip", "-q", "-X", "inner.zip", "two.d64"], work)
    (work / "hello.prg").unlink()
    (work / "sub" / "hello.prg").unlink()
    run(["zip", "-q", "-r", "-X", "-9", str(packs / "b pack.zip"), "two.d64", "One.D81", "sub", "notes.txt",
         "inner.zip"], work)
    for image in ("two.d64", "One.D81", "sub/three.d71"):
        shutil.copy(work / image, plain / Path(image).name)
    (work / "hello.prg").write_bytes(HELLO)

    disk(work / "c.d64", "gamma", "cc 2a")
    gzip(work / "c.d64", packs / "c.d64.gz", True)
    disk(work / "d.d64", "delta", "dd 2a")
    gzip(work / "d.d64", packs / "d.d6z", False)

    # Cut short: the central directory and the end record are gone.
    run(["zip", "-q", "-X", "cut.zip", "two.d64"], work)
    whole = (work / "cut.zip").read_bytes()
    (packs / "e.zip").write_bytes(whole[:whole.rfind(b"PK\x01\x02")])

    # A program whose CRC-32 is wrong, in its local header and in the central
    # directory; an image after it; one that no D81 can be by its size.
    (work / "bad.prg").write_bytes(HELLO)
    disk(work / "good.d64", "good", "ok 2a")
    (work / "short.d81").write_bytes(bytes(1000))
    run(["zip", "-q", "-X", "-9", "faults.zip", "bad.prg", "good.d64", "short.d81"], work)
    faults = bytearray((work / "faults.zip").read_bytes())
    wrong = struct.pack("<I", zlib.crc32(HELLO) ^ 0xFFFFFFFF)
    local = faults.find(b"PK\x03\x04")
    central = faults.find(b"PK\x01\x02")
    assert faults[local + 30:local + 37] == b"bad.prg" and faults[central + 46:central + 53] == b"bad.prg"
    faults[local + 14:local + 18] = wrong
    faults[central + 16:central + 20] = wrong
    (packs / "f.zip").write_bytes(bytes(faults))

    # A D81 with a 1581 partition that is a sub-directory, zipped.
    parts = out / "partition"
    parts.mkdir()
    disk(work / "parts.d81", "parts", "pp 3d")
    (work / "parts.d81").write_bytes(with_partition((work / "parts.d81").read_bytes()))
    run(["zip", "-q", "-X", "-9", str(parts / "parts.zip"), "parts.d81"], work)
    shutil.copy(work / "parts.d81", plain / "parts.d81")

    shutil.rmtree(work)


def with_partition(d81):
    """The D81 with the partition GAMES on tracks 10-12 (120 sectors) laid
    out as the 1581 formats a sub-directory (the 1581 user's guide): its
    header at 10/0, its BAM at 10/1-2, its directory at 10/3 holding the
    program INSIDE at 11/0; the partition's entry (type $85) after the
    disk's first one, at 40/3."""
    image = bytearray(d81)

    def at(track, sector):
        return ((track - 1) * 40 + sector) * 256

    def padded(name):
        return name.encode("ascii") + b"\xa0" * (16 - len(name))

    header = at(10, 0)
    image[header:header + 256] = bytes(256)
    image[header:header + 3] = bytes([10, 3, ord("D")])
    image[header + 4:header + 0x1D] = padded("GAMES") + b"\xa0\xa0" + b"GG\xa03D" + b"\xa0\xa0"
    for s in (1, 2):
        bam = at(10, s)
        image[bam:bam + 256] = bytes(256)
        image[bam:bam + 7] = bytes([10 if s == 1 else 0, 2 if s == 1 else 0xFF, ord("D"), 0xBB]) + b"GG" + b"\xc0"
        for i in range(40):
            track = i + 1 + (40 if s == 2 else 0)
            entry = bam + 0x10 + 6 * i
            if track in (11, 12):
                free = [0xFF] * 5 if track == 12 else [0xFE, 0xFF, 0xFF, 0xFF, 0xFF]
            elif track == 10:
                free = [0xF0, 0xFF, 0xFF, 0xFF, 0xFF]
            else:
                free = [0] * 5
            image[entry:entry + 6] = bytes([sum(bin(b).count("1") for b in free)] + free)
    directory = at(10, 3)
    image[directory:directory + 256] = bytes(256)
    image[directory + 1] = 0xFF
    image[directory + 2:directory + 32] = bytes([0x82, 11, 0]) + padded("INSIDE") + bytes(9) + bytes([1, 0])
    data = at(11, 0)
    image[data:data + 256] = bytes([0, len(HELLO) + 1]) + HELLO + bytes(254 - len(HELLO))
    root = at(40, 3) + 32
    image[root + 2:root + 32] = bytes([0x85, 10, 0]) + padded("GAMES") + bytes(9) + bytes([120, 0])
    return bytes(image)


if __name__ == "__main__":
    main()
