// The C64's character ROM as Unicode, and the KERNAL's rule that turns a
// printed byte into a screen code, at compile time: the text tables of the
// C64 view (image/C64Text.cpp) and of the --petscii listing
// (image/Petscii.cpp) are built from them.
//
// The mapping of the graphics is the one public PETSCII-to-Unicode tables
// share, which comes from the Unicode proposal that brought the Symbols for
// Legacy Computing block (U+1FB00-U+1FBFF) into Unicode 13: L2/19-025,
// "Proposal to add characters from legacy computers and teletext to the
// UCS", and its mappings of the Commodore 64's two character sets.
#pragma once

#include <cstdint>

namespace screen_codes {

// The characters of the ROM's first 128 glyphs of the upper-case/graphics
// set (the other 128 are the same in reverse video), by screen code.
inline constexpr char32_t kUpper[128] = {
    // 00-1F: @, the letters, [ £ ] ↑ ←
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', 0x00A3, ']', 0x2191, 0x2190,
    // 20-3F: space, punctuation and digits as in ASCII
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
    // 40-47: ─ ♠ and one-eighth lines
    0x2500, 0x2660, 0x1FB72, 0x1FB78, 0x1FB77, 0x1FB76, 0x1FB7A, 0x1FB71,
    // 48-4F: line, arcs, corner, diagonals, corner
    0x1FB74, 0x256E, 0x2570, 0x256F, 0x1FB7C, 0x2572, 0x2571, 0x1FB7D,
    // 50-57: corner ● line ♥ line arc ╳ ○
    0x1FB7E, 0x25CF, 0x1FB7B, 0x2665, 0x1FB70, 0x256D, 0x2573, 0x25CB,
    // 58-5F: ♣ line ♦ ┼ left half shade │ π ◥
    0x2663, 0x1FB75, 0x2666, 0x253C, 0x1FB8C, 0x2502, 0x03C0, 0x25E5,
    // 60-67: blank ▌ ▄ ▔ ▁ ▏ ▒ ▕
    ' ', 0x258C, 0x2584, 0x2594, 0x2581, 0x258F, 0x2592, 0x2595,
    // 68-6F: lower half shade ◤ right quarter ├ ▗ └ ┐ ▂
    0x1FB8F, 0x25E4, 0x1FB87, 0x251C, 0x2597, 0x2514, 0x2510, 0x2582,
    // 70-77: ┌ ┴ ┬ ┤ ▎ ▍ right three eighths, upper quarter
    0x250C, 0x2534, 0x252C, 0x2524, 0x258E, 0x258D, 0x1FB88, 0x1FB82,
    // 78-7F: upper three eighths ▃ corner ▖ ▝ ┘ ▘ ▚
    0x1FB83, 0x2583, 0x1FB7F, 0x2596, 0x259D, 0x2518, 0x2598, 0x259A,
};

// The lower/upper-case set is the same ROM page but for the letters (small
// ones at 01-1A, capitals at 41-5A) and four graphics: at 5E an inverse
// checker board instead of π, at 5F and 69 the two diagonal fills instead of
// the triangles ◥ and ◤, at 7A a check mark instead of the corner.
constexpr char32_t LowerUpperChar(std::uint8_t code) {
  if (code >= 0x01 && code <= 0x1A) return U'a' + (code - 0x01);
  if (code >= 0x41 && code <= 0x5A) return U'A' + (code - 0x41);
  switch (code) {
    case 0x5E: return 0x1FB96;  // inverse checker board fill
    case 0x5F: return 0x1FB98;  // upper left to lower right fill
    case 0x69: return 0x1FB99;  // upper right to lower left fill
    case 0x7A: return 0x2713;   // check mark
    default: return kUpper[code];
  }
}

// The character of a glyph (bit 7, reverse video, ignored).
constexpr char32_t Char(std::uint8_t glyph, bool lowerUpper) {
  const auto code = static_cast<std::uint8_t>(glyph & 0x7F);
  return lowerUpper ? LowerUpperChar(code) : kUpper[code];
}

// Whether the KERNAL's screen output takes a byte as a control code: the
// two rows 00-1F and 80-9F, which act (colours, cursor moves, reverse on and
// off) instead of printing.
constexpr bool IsControl(std::uint8_t b) { return (b & 0x7F) < 0x20; }

// The screen code the KERNAL's screen output prints a printable byte as
// (the C64 KERNAL's character output to the screen, as public commentaries
// of its ROM describe it).
constexpr std::uint8_t PrintedCode(std::uint8_t b) {
  if (b < 0x40) return b;                                    // 20-3F
  if (b < 0x60) return static_cast<std::uint8_t>(b - 0x40);  // 40-5F: 00-1F
  if (b < 0x80) return static_cast<std::uint8_t>(b - 0x20);  // 60-7F: 40-5F
  if (b == 0xFF) return 0x5E;                                // π
  if (b < 0xC0) return static_cast<std::uint8_t>(b - 0x40);  // A0-BF: 60-7F
  return static_cast<std::uint8_t>(b - 0x80);                // C0-FE: 40-7E
}

// In quote mode a control code prints as a reverse-video glyph instead of
// acting: the first row as the reverse of screen codes 00-1F (the code
// itself), the second as the reverse of 40-5F (the code less 0x40).
constexpr std::uint8_t QuotedControlGlyph(std::uint8_t b) {
  return static_cast<std::uint8_t>(0x80 | (b < 0x80 ? b : b - 0x40));
}

}  // namespace screen_codes
