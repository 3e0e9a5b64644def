// The PETSCII table. The mapping of the graphics is the one public
// PETSCII-to-Unicode tables share, which comes from the Unicode proposal
// that brought the Symbols for Legacy Computing block (U+1FB00-U+1FBFF)
// into Unicode 13: L2/19-025, "Proposal to add characters from legacy
// computers and teletext to the UCS", and its mapping of the Commodore 64's
// upper-case/graphics set. The table is kept by screen code, the index into
// the character ROM; a byte reaches its screen code by the C64 KERNAL's own
// rule for printing it.
#include "image/Petscii.h"

#include "image/DisplayText.h"

namespace {

// The characters of the ROM's first 128 glyphs (the other 128 are the same
// in reverse video), by screen code.
constexpr char32_t kScreen[128] = {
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

// The KERNAL's screen output turns a printable byte into its screen code so.
constexpr std::uint8_t ScreenCode(std::uint8_t b) {
  if (b < 0x40) return b;                            // 20-3F
  if (b < 0x60) return static_cast<std::uint8_t>(b - 0x40);  // 40-5F: 00-1F
  if (b < 0x80) return static_cast<std::uint8_t>(b - 0x20);  // 60-7F: 40-5F
  if (b == 0xFF) return 0x5E;                        // π
  if (b < 0xC0) return static_cast<std::uint8_t>(b - 0x40);  // A0-BF: 60-7F
  return static_cast<std::uint8_t>(b - 0x80);                // C0-FE: 40-7E
}

constexpr char32_t Map(std::uint8_t b) {
  if (b == 0x00) return ' ';
  if (b < 0x20) return ControlPicture(b);
  if (b >= 0x80 && b < 0xA0) return ControlPicture(static_cast<std::uint8_t>(b - 0x80));
  return kScreen[ScreenCode(b)];
}

constexpr Utf8Table kTable = MakeUtf8Table(Map);

}  // namespace

char32_t PetsciiChar(std::uint8_t byte) { return Map(byte); }

void AppendPetsciiAsUtf8(std::string& out, std::string_view bytes) { kTable.Append(out, bytes); }

std::string PetsciiToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  AppendPetsciiAsUtf8(out, bytes);
  return out;
}
