#!/usr/bin/env python3
"""Packs the release archive, the same bytes from the same inputs.

  pack-release.py --out ZIP --version V [--source DIR]
                  --file NAME=PATH ...   files taken as they are (the programs)
                  --text NAME=PATH ...   texts, given CRLF line ends for Notepad

The archive holds the files in the order given, then SHA256SUMS.txt with the
sum of each (the format `sha256sum -c` reads). Every entry carries the same
time: SOURCE_DATE_EPOCH, or else the date of the last commit of DIR. Beside
the archive goes ZIP.sha256, the sum of the archive itself.

In the texts @SK_VERSION@ becomes the version. A text with letters outside
ASCII gets a UTF-8 byte order mark, by which Notepad knows its encoding.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import time
import zipfile
from pathlib import Path


def source_date(source):
    env = os.environ.get("SOURCE_DATE_EPOCH")
    if env:
        return int(env)
    try:
        out = subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct"],
                             check=True, capture_output=True, text=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        sys.exit("pack-release: no commit date in %s: set SOURCE_DATE_EPOCH" % source)


def crlf_text(data, version):
    text = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    text = text.replace(b"@SK_VERSION@", version.encode())
    if any(b > 127 for b in text) and not text.startswith(b"\xef\xbb\xbf"):
        text.decode("utf-8")     # a text that is not UTF-8 would be shown wrongly: stop here
        text = b"\xef\xbb\xbf" + text
    return text


def entry(name, when, executable):
    info = zipfile.ZipInfo(name, date_time=when)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3      # Unix: the modes below, nothing from this machine
    info.external_attr = (0o100755 if executable else 0o100644) << 16
    return info


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("--version", required=True)
    ap.add_argument("--source", default=".", type=Path)
    ap.add_argument("--file", action="append", default=[])
    ap.add_argument("--text", action="append", default=[])
    args = ap.parse_args()

    members = []    # (name, bytes, executable), in archive order
    for kind in ("file", "text"):
        for arg in getattr(args, kind):
            name, sep, path = arg.partition("=")
            if not sep or not name or not path:
                sys.exit("pack-release: --%s wants NAME=PATH, not %r" % (kind, arg))
            try:
                data = Path(path).read_bytes()
            except OSError as e:
                sys.exit("pack-release: %s: %s" % (name, e))
            if kind == "text":
                data = crlf_text(data, args.version)
            members.append((name, data, name.lower().endswith(".exe")))
    names = [m[0] for m in members]
    if len(set(n.lower() for n in names)) != len(names):
        sys.exit("pack-release: a name occurs twice: %s" % names)

    sums = "".join("%s  %s\r\n" % (hashlib.sha256(data).hexdigest(), name)
                   for name, data, _ in members)
    members.append(("SHA256SUMS.txt", sums.encode(), False))

    # A zip entry's time is a local date and time with no zone: the UTC one,
    # so that the archive is the same wherever it is made. Not before 1980.
    when = time.gmtime(max(source_date(args.source), 315532800))[:6]
    args.out.parent.mkdir(parents=True, exist_ok=True)
    tmp = args.out.with_name(args.out.name + ".tmp")
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data, executable in members:
            z.writestr(entry(name, when, executable), data, compresslevel=9)
    os.replace(tmp, args.out)

    digest = hashlib.sha256(args.out.read_bytes()).hexdigest()
    Path(str(args.out) + ".sha256").write_text("%s  %s\n" % (digest, args.out.name))
    print("release: %s" % args.out)
    print("release: sha256 %s" % digest)


if __name__ == "__main__":
    main()
