#!/usr/bin/env bash
# Writes a folder of real disk images to look at and to test with:
#   scripts/make-samples.sh DIR
# The images are made with cc1541 and differ in file name (a space, upper-case
# extensions), disk name and ID, and directory: empty, a few files, and one with
# more lines than the list shows at once. Every file type and locked files occur.
# Beside the D64 images: a D71, a D81 and a G64 (cc1541 writes them too), and
# a zip of two images and a gzipped one (Debian's zip and gzip).
# Running it again gives the same bytes; nothing outside DIR is touched.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
for tool in cc1541 zip gzip; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done

dir=$1
mkdir -p "$dir"
scratch="$dir/.make-samples.tmp"
rm -rf "$scratch"
mkdir "$scratch"
trap 'rm -rf "$scratch"' EXIT

# Payloads of fixed content, so the images come out the same every time.
payload() {  # payload NAME BYTES
  local f="$scratch/$1.bin"
  [ -f "$f" ] || yes "SEKTORSKOP SAMPLE DATA $1" | head -c "$2" >"$f"
  printf '%s' "$f"
}

# image FILENAME DISKNAME ID [cc1541 file options...]
# cc1541 adds to an existing image, so each image is built afresh and moved in.
# It writes the format the extension says in small letters (.d64, .d71, .d81);
# FILENAME ending in .g64 gets the G64 that cc1541 writes of a D64 (-g).
image() {
  local name=$1 disk=$2 id=$3
  shift 3
  local ext
  ext=$(printf '%s' "${name##*.}" | tr 'A-Z' 'a-z')
  local tmp="$scratch/new.$ext"
  rm -f "$tmp" "$scratch/new.d64"
  if [ "$ext" = g64 ]; then
    cc1541 -q -n "$disk" -i "$id" "$@" -g "$tmp" "$scratch/new.d64" >/dev/null
  else
    cc1541 -q -n "$disk" -i "$id" "$@" "$tmp" >/dev/null
  fi
  mv -f "$tmp" "$dir/$name"
}

# archive FILENAME IMAGE...: the images of DIR, zipped (.zip) or gzipped (one
# image, any other name); the files' times are fixed first, as zip and gzip
# store them.
archive() {
  local name=$1
  shift
  rm -rf "$scratch/pack" && mkdir "$scratch/pack"
  for image in "$@"; do cp "$dir/$image" "$scratch/pack/"; done
  touch -d @1000000000 "$scratch/pack"/*
  rm -f "$dir/$name"
  case $name in
    *.zip) (cd "$scratch/pack" && zip -q -X -9 "../out.zip" -- "$@") && mv -f "$scratch/out.zip" "$dir/$name" ;;
    *) gzip -9 -c -- "$scratch/pack/$1" >"$dir/$name" ;;
  esac
}

# A BASIC program at $0801, tokenized as the C64 stores it: the first
# keyword of BASIC V2's token table (0x80-0xCB) that matches, outside quotes,
# and nothing after REM; each line a link to the next, its number, its text
# and a zero; two zeros end it.
basic() {  # basic NAME: the source lines on stdin
  local f="$scratch/$1.prg"
  python3 -c '
import sys
KEYWORDS = ("END FOR NEXT DATA INPUT# INPUT DIM READ LET GOTO RUN IF RESTORE GOSUB RETURN REM STOP ON WAIT "
            "LOAD SAVE VERIFY DEF POKE PRINT# PRINT CONT LIST CLR CMD SYS OPEN CLOSE GET NEW TAB( TO FN SPC( "
            "THEN NOT STEP + - * / ^ AND OR > = < SGN INT ABS USR FRE POS SQR RND LOG EXP COS SIN TAN ATN "
            "PEEK LEN STR$ VAL ASC CHR$ LEFT$ RIGHT$ MID$ GO").split()
out, address = bytearray(b"\x01\x08"), 0x0801
for source in sys.stdin.read().splitlines():
    number, text = source.split(" ", 1)
    body, i, quoted, rem = bytearray(), 0, False, False
    while i < len(text):
        c = text[i]
        if not quoted and not rem:
            hit = next((k for k in KEYWORDS if text.startswith(k, i)), None)
            if hit:
                token = 0x80 + KEYWORDS.index(hit)
                body.append(token)
                rem = hit == "REM"
                i += len(hit)
                continue
        if c == "\"":
            quoted = not quoted
        body += c.encode("ascii")
        i += 1
    line = int(number).to_bytes(2, "little") + body + b"\0"
    address += 2 + len(line)
    out += address.to_bytes(2, "little") + line
out += b"\0\0"
sys.stdout.buffer.write(out)
' >"$f"
  printf '%s' "$f"
}
hello=$(basic hello <<'BASIC'
10 REM SEKTORSKOP SAMPLE PROGRAM
20 PRINT CHR$(147);"HELLO FROM THE DISK!"
30 FOR I=1 TO 10:PRINT I,I*I:NEXT I
40 INPUT "YOUR NAME";N$
50 IF N$="" THEN 40
60 PRINT "HI, ";N$;"."
70 POKE 53280,0:POKE 53281,6
80 GOTO 20
BASIC
)
# A text as the C64 writes it: lines ended by RETURN (0x0D).
readme="$scratch/readme.seq"
printf 'SEKTORSKOP SAMPLE TEXT\rTHE C64 ENDS EACH LINE WITH RETURN.\r\rPRESS H FOR THE HEX DUMP.\r' >"$readme"

small=$(payload small 300)
mid=$(payload mid 3000)
big=$(payload big 20000)
huge=$(payload huge 180000)  # more than one side of a 1571's disk holds

# Lower-case ASCII turns into plain upper-case PETSCII letters on the disk.
image "Alpha Disk.d64" "alpha disk" "ad 2a" \
  -f "hello" -w "$hello" \
  -f "read me" -T SEQ -w "$readme" \
  -f "loader" -w "$small" \
  -f "game" -w "$big" \
  -f "highscores" -T SEQ -w "$small" \
  -f "notes" -T USR -w "$mid" \
  -f "records" -T REL -w "$mid" \
  -f "scratched" -T DEL -w "$small" \
  -f "protected" -P -w "$mid"

# More lines than fit in the list: 36 entries over five directory sectors,
# sizes from 0 to above 999 blocks (entries without data, only the size given).
big_args=()
for i in $(seq 1 36); do
  case $((i % 5)) in
    0) t=SEQ ;; 1) t=PRG ;; 2) t=USR ;; 3) t=PRG ;; *) t=REL ;;
  esac
  blocks=$(( (i * 37) % 200 ))
  [ "$i" -eq 7 ] && blocks=0
  [ "$i" -eq 20 ] && blocks=1234
  big_args+=(-f "$(printf 'part %02d' "$i")" -T "$t" -B "$blocks")
  [ $((i % 9)) -eq 0 ] && big_args+=(-P)
  big_args+=(-L)
done
image "BIG.D64" "the big one" "bg 2a" "${big_args[@]}"

image "demos.d64" "demos 1986" "86 2a" \
  -f "intro" -w "$mid" \
  -f "megademo" -w "$big" \
  -f "music" -T SEQ -w "$mid"

image "empty.D64" "blank" "00 2a"

image "games.d64" "games" "gm 2a" \
  -f "menu" -w "$small" \
  -f "racer" -w "$big" \
  -f "racer hi" -T SEQ -w "$small" \
  -f "maze" -P -w "$mid" \
  -f "pinball" -w "$big" \
  -f "chess" -P -w "$mid" \
  -f "cards" -w "$mid" \
  -f "golf" -w "$mid" \
  -f "tennis" -w "$mid" \
  -f "invaders" -w "$big" \
  -f "saves" -T USR -w "$small" \
  -f "old menu" -T DEL -w "$small"

image "Tools.d64" "Tools Disk" "tl 2a" \
  -f "Copy" -w "$mid" \
  -f "Monitor" -P -w "$mid" \
  -f "fast format" -w "$small" \
  -f "readme" -T SEQ -w "$small"

# The other drives' disks: a 1571's, a 1581's, a G64 of a 1541's disk.
image "Side By Side.d71" "side by side" "71 2a" \
  -f "c128 menu" -w "$hello" \
  -f "manual" -T SEQ -w "$readme" \
  -f "both sides" -w "$huge" \
  -f "data" -T USR -w "$mid"

image "Boxed Game.d81" "boxed game" "81 3d" \
  -f "loader" -w "$hello" \
  -f "game part 1" -w "$big" \
  -f "game part 2" -w "$big" \
  -f "docs" -T SEQ -w "$readme" \
  -f "highscores" -T REL -w "$small"

image "copy.g64" "bit copy" "gc 2a" \
  -f "protected" -w "$mid" \
  -f "loader" -w "$hello"

# A picture and machine code, for the file view's other forms: a Koala
# Painter picture (multicolour, loaded at $6000: the bitmap's 8 000 bytes,
# the screen's 1 000 and the colours' 1 000, the background's one) of
# coloured rings, and a program at $C000 that prints a line through
# the KERNAL's CHROUT ($FFD2).
koala="$scratch/rainbow.prg"
python3 -c '
import math, sys
bars = [2, 8, 7, 5, 13, 3, 14, 6, 4, 10]  # red, orange, yellow, green, ... in the C64 palette
def ring(x, y):  # the colour of a (double-wide) pixel: rings around the middle
    return bars[int(math.hypot((x - 80) * 2, y - 100) / 10) % 10]
bitmap, screen, colours = bytearray(), bytearray(), bytearray()
for row in range(25):
    for column in range(40):
        cell = [[ring(column * 4 + i, row * 8 + j) for i in range(4)] for j in range(8)]
        used = sorted({c for line in cell for c in line})[:3]  # a cell takes three colours beside the background
        used += [0] * (3 - len(used))
        for line in cell:
            byte = 0
            for c in line:
                byte = byte << 2 | (used.index(c) + 1 if c in used else 0)
            bitmap.append(byte)
        screen.append(used[0] << 4 | used[1])
        colours.append(used[2])
sys.stdout.buffer.write(b"\x00\x60" + bitmap + screen + colours + b"\x00")
' >"$koala"
code="$scratch/hello-code.prg"
python3 -c '
import sys
program = bytes([0x00, 0xC0,
    0xA0, 0x00,        # C000 LDY #$00
    0xB9, 0x0F, 0xC0,  # C002 LDA $C00F,Y
    0xF0, 0x07,        # C005 BEQ $C00E
    0x20, 0xD2, 0xFF,  # C007 JSR $FFD2
    0xC8,              # C00A INY
    0x4C, 0x02, 0xC0,  # C00B JMP $C002
    0x60])             # C00E RTS
sys.stdout.buffer.write(program + b"HELLO FROM MACHINE CODE\r\x00")
' >"$code"
image "Art and Code.d64" "art and code" "ac 2a" \
  -f "rainbow pic" -w "$koala" \
  -f "hello code" -w "$code"

# Two of the images in a zip, and one gzipped.
archive "collection.zip" "demos.d64" "Tools.d64"
archive "games.d64.gz" "games.d64"

echo "samples: $(cd "$dir" && ls -1 | wc -l) images and archives in $dir"
