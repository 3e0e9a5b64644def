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
