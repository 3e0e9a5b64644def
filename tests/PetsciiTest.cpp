// The PETSCII table against characters everyone knows from the C64's
// screen, written down here independently of the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/Petscii.h"
#include "rtl/Unicode.h"

namespace {

TEST(Petscii, WellKnownCharactersAreWhereTheC64ShowsThem) {
  const struct {
    std::uint8_t byte;
    char32_t shown;
  } cases[] = {
      // Letters, digits and punctuation of the upper-case set.
      {0x41, U'A'}, {0x5A, U'Z'}, {0x30, U'0'}, {0x39, U'9'}, {0x40, U'@'}, {0x20, U' '}, {0x22, U'"'},
      {0x2A, U'*'}, {0x3F, U'?'}, {0x5B, U'['}, {0x5D, U']'},
      // Where PETSCII parts from ASCII.
      {0x5C, U'£'}, {0x5E, U'↑'}, {0x5F, U'←'},
      // The card suits, in both of their places.
      {0xC1, U'♠'}, {0x61, U'♠'}, {0xD3, U'♥'}, {0x73, U'♥'}, {0xD8, U'♣'}, {0x78, U'♣'}, {0xDA, U'♦'},
      {0x7A, U'♦'},
      // π in its three places; circles and lines.
      {0xDE, U'π'}, {0x7E, U'π'}, {0xFF, U'π'}, {0xD1, U'●'}, {0xD7, U'○'}, {0xC0, U'─'}, {0xDD, U'│'},
      {0xDB, U'┼'}, {0xD6, U'╳'},
      // Block graphics and quadrants, and their repeats at 0xE0-0xFE.
      {0xA1, U'▌'}, {0xE1, U'▌'}, {0xA2, U'▄'}, {0xA6, U'▒'}, {0xAC, U'▗'}, {0xBB, U'▖'}, {0xBC, U'▝'},
      {0xBE, U'▘'}, {0xBF, U'▚'}, {0xFE, U'▘'}, {0xB0, U'┌'}, {0xAE, U'┐'}, {0xAD, U'└'}, {0xBD, U'┘'},
      {0xA9, U'◤'}, {0xDF, U'◥'}, {0x7F, U'◥'},
      // Graphics found only in the Symbols for Legacy Computing.
      {0xDC, U'\U0001FB8C'}, {0xA8, U'\U0001FB8F'},
      // The shifted space and its repeat are blanks; control codes show as
      // the --utf8 listing shows them.
      {0xA0, U' '}, {0xE0, U' '}, {0x00, U' '}, {0x01, U'␁'}, {0x0D, U'␍'}, {0x1F, U'␟'}, {0x93, U'␓'},
      {0x80, U'␀'},
  };
  for (const auto& c : cases) {
    char what[8];
    std::snprintf(what, sizeof what, "0x%02X", c.byte);
    SCOPED_TRACE(what);
    EXPECT_EQ(static_cast<std::uint32_t>(PetsciiChar(c.byte)), static_cast<std::uint32_t>(c.shown));
  }
}

TEST(Petscii, EveryByteShowsAsOneVisibleCharacter) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const char32_t c = PetsciiChar(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << b << " is a control character";
    EXPECT_FALSE(c >= 0xD800 && c < 0xE000) << "byte " << b;
    EXPECT_NE(static_cast<std::uint32_t>(c), 0xFFFDu) << "byte " << b;
    all += static_cast<char>(b);
  }
  const std::string text = PetsciiToUtf8(all);
  EXPECT_EQ(Utf8Length(text), 256u);
  // The UTF-8 round trip through UTF-16 changes nothing: no byte was left
  // that is no UTF-8.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

}  // namespace
