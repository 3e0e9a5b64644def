// A stand-in for the C64 text functions of C64Text.h while their own file
// is not there: the screen codes of the KERNAL's output, and the characters
// of the upper-case/graphics set as the --petscii listing gives them (the
// lower/upper set with its letters swapped).
#include "image/C64Text.h"
#include "image/DisplayText.h"
#include "image/Petscii.h"

int PrintedScreenCode(std::uint8_t b) {
  if (b < 0x20 || (b >= 0x80 && b < 0xA0)) return -1;
  if (b == 0xFF) return 0x5E;
  if (b < 0x40) return b;
  if (b < 0x60) return b - 0x40;
  if (b < 0x80) return b - 0x20;
  if (b < 0xC0) return b - 0x40;
  if (b < 0xE0) return b - 0x80;
  return b - 0x80;
}

std::uint8_t QuotedGlyph(std::uint8_t b) {
  if (b < 0x20) return static_cast<std::uint8_t>(0x80 | b);
  if (b >= 0x80 && b < 0xA0) return static_cast<std::uint8_t>(0xC0 | (b & 0x1F));
  return static_cast<std::uint8_t>(PrintedScreenCode(b));
}

char32_t ScreenCodeChar(std::uint8_t glyph, CharSet set) {
  glyph &= 0x7F;
  if (set == CharSet::LowerUpper) {
    if (glyph >= 0x01 && glyph <= 0x1A) return U'a' + (glyph - 1);
    if (glyph >= 0x41 && glyph <= 0x5A) return U'A' + (glyph - 0x41);
  }
  std::uint8_t petscii;
  if (glyph < 0x20) petscii = static_cast<std::uint8_t>(glyph + 0x40);
  else if (glyph < 0x40) petscii = glyph;
  else if (glyph < 0x60) petscii = static_cast<std::uint8_t>(glyph + 0x80);
  else petscii = static_cast<std::uint8_t>(glyph + 0x40);
  return PetsciiChar(petscii);
}

void AppendC64LineUtf8(std::string& out, const C64Line& line) {
  for (const C64Cell& cell : line) {
    const Utf8Char u = EncodeUtf8(cell.text);
    out.append(u.bytes, u.size);
  }
}
