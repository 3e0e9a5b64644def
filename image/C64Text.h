// Text as a Commodore 64 shows it: each character is a glyph of one of the
// C64's two character sets and the Unicode character that stands for it, so
// that the window can draw the glyphs while screen readers, the clipboard
// and the lister read the same text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The C64's two character sets: the one it starts in, and the one Commodore
// and Shift switch to.
enum class CharSet : std::uint8_t { UpperGraphics, LowerUpper };

// One character on the C64 screen.
struct C64Cell {
  std::uint8_t glyph;  // screen code 0-127, with bit 7 set for reverse video
  char32_t text;       // the Unicode character for it (the same for reverse)
};
using C64Line = std::vector<C64Cell>;

// The screen code that the KERNAL's screen output shows for a printable
// byte, outside quote mode; -1 for a control code (0x00-0x1F, 0x80-0x9F),
// which prints nothing there.
int PrintedScreenCode(std::uint8_t byte);
// The glyph that quote mode shows for any byte: a control code as its
// reverse-video glyph, a printable byte as PrintedScreenCode.
std::uint8_t QuotedGlyph(std::uint8_t byte);
// The Unicode character for a glyph of a set; bit 7 (reverse video) is
// ignored.
char32_t ScreenCodeChar(std::uint8_t glyph, CharSet set);
inline C64Cell MakeCell(std::uint8_t glyph, CharSet set) { return {glyph, ScreenCodeChar(glyph, set)}; }
// A line's text, written as UTF-8.
void AppendC64LineUtf8(std::string& out, const C64Line& line);
