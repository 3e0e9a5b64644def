// The conversions between the core's UTF-8 names and Windows' UTF-16 ones.
#include <gtest/gtest.h>

#include <string>

#include "rtl/Unicode.h"

namespace {

TEST(Unicode, NamesSurviveTheRoundTrip) {
  const struct {
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"games.d64", "games.d64"},
      {u"\u0142\u00f3d\u017a.d64", "\xC5\x82\xC3\xB3" "d\xC5\xBA.d64"},  // łódź
      {u"\u30b2\u30fc\u30e0", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},  // ゲーム
      {u"\U0001F3AE", "\xF0\x9F\x8E\xAE"},                                // a pair: one character
      {u"\U00010000", "\xF0\x90\x80\x80"},                                // the first beyond 16 bits
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},                                // the last
      {u"\u007f\u0080\u07ff\u0800\uffff", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},                // a lone lead surrogate
      {std::u16string(1, char16_t(0xDC00)) + u"x", "\xED\xB0\x80x"},       // a lone trail surrogate
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},  // a pair the wrong way
      {std::u16string(1, u'\0') + u"a", std::string(1, '\0') + "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf16ToUtf8(c.units), c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units);
  }
}

TEST(Unicode, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  const struct {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"\xE9t\xE9", u"\ufffdt\ufffd"},          // Latin-1 bytes
      {"\xC0\xAF", u"\ufffd\ufffd"},             // overlong
      {"\xE0\x80\x80", u"\ufffd\ufffd\ufffd"},   // overlong
      {"\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // beyond U+10FFFF
      {"\xF0\x8F\xBF\xBF", u"\ufffd\ufffd\ufffd\ufffd"},  // U+FFFF overlong, just below U+10000
      {"\xF0\x9F\x8E", u"\ufffd\ufffd\ufffd"},           // four bytes cut short
      {"\xC5", u"\ufffd"},                       // cut short
      {"a\xE3\x82", u"a\ufffd\ufffd"},
      {"\x80x", u"\ufffdx"},                     // a stray trail byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.units);
    EXPECT_EQ(Utf8Length(c.bytes), c.units.size());
  }
}

TEST(Unicode, LengthAndAdvanceCountCharacters) {
  const std::string text = "a\xC5\x82\xE3\x82\xB2\xF0\x9F\x8E\xAE" "b";  // a ł ゲ 🎮 b
  EXPECT_EQ(Utf8Length(text), 5u);
  EXPECT_EQ(Utf8Length(""), 0u);
  const struct {
    std::size_t from, n, to;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 3}, {0, 3, 6}, {0, 4, 10}, {0, 5, 11}, {0, 9, 11}, {1, 2, 6}, {11, 1, 11},
               {20, 1, 11}};
  for (const auto& c : cases) EXPECT_EQ(Utf8Advance(text, c.from, c.n), c.to) << c.from << " + " << c.n;
}

}  // namespace
