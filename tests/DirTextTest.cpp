// The text rules: entry lines, captions and display names.
#include <gtest/gtest.h>

#include "image/DirText.h"
#include "tests/ImageBuilder.h"

namespace {

DirEntry MakeEntry(std::uint8_t type, std::string_view name16, std::uint16_t blocks) {
  DirEntry e;
  e.Bytes[2] = type;
  std::copy(name16.begin(), name16.end(), e.Bytes.begin() + 5);
  e.Bytes[30] = static_cast<std::uint8_t>(blocks & 0xFF);
  e.Bytes[31] = static_cast<std::uint8_t>(blocks >> 8);
  return e;
}

const std::string Game = PaddedName("GAME");
const std::string A0s(16, '\xA0');

struct LineCase {
  std::uint8_t type;
  std::string name;
  std::uint16_t blocks;
  std::string line;
};

TEST(EntryLine, BuildsSizeNameTypeAndMark) {
  const std::string zeros(16, '\0');
  const LineCase cases[] = {
      {0x82, Game, 17, " 17  \"" + Game + "\"  prg "},
      {0xC2, Game, 17, " 17  \"" + Game + "\"  prg<"},
      {0x80, Game, 0, "  0  \"" + Game + "\"  del "},
      {0x81, Game, 999, "999  \"" + Game + "\"  seq "},
      {0x83, Game, 1000, "1000  \"" + Game + "\"  usr "},
      {0xC4, Game, 65535, "65535  \"" + Game + "\"  rel<"},
      {0x82, A0s, 1, "  1  \"" + A0s + "\"  prg "},
      // Every byte of the name enters the line unchanged, zero bytes included.
      {0x82, zeros, 2, "  2  \"" + zeros + "\"  prg "},
      {0x82, std::string("\x01\"\x7F\xFF" "abcdefghijkl", 16), 3,
       "  3  \"" + std::string("\x01\"\x7F\xFF" "abcdefghijkl", 16) + "\"  prg "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(EntryLine(MakeEntry(c.type, c.name, c.blocks)), c.line);
  }
}

TEST(EntryLine, EveryTypeByteStaysInsideTheTablesAndKeepsTheWidth) {
  // The drive's reading: bits 0-2 type (5-7 unknown), bit 6 locked, bit 7 closed.
  const struct {
    std::uint8_t type;
    const char* tail;
  } cases[] = {
      {0x84, "rel "}, {0xC0, "del<"}, {0x01, "seq*"}, {0x02, "prg*"}, {0x42, "prg<"},
      {0x85, "\?\?\? "}, {0x87, "\?\?\? "}, {0xC7, "\?\?\?<"}, {0x05, "\?\?\?*"}, {0x7F, "\?\?\?<"},
      {0xA2, "prg "}, {0xFF, "\?\?\?<"}, {0xE1, "seq<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const std::string line = EntryLine(MakeEntry(c.type, Game, 5));
    EXPECT_EQ(line.substr(25), c.tail);
  }
  for (int type = 1; type < 256; ++type)
    EXPECT_EQ(EntryLine(MakeEntry(static_cast<std::uint8_t>(type), Game, 999)).size(), 29u) << type;
}

TEST(PadLeft, PadsShortTextsAndNeverShortens) {
  const struct {
    std::string text;
    std::uint8_t width;
    std::string result;
  } cases[] = {
      {"17", 3, " 17"}, {"", 3, "   "}, {"abc", 3, "abc"}, {"abcd", 3, "abcd"}, {"abc", 0, "abc"},
      {"x", 255, std::string(254, ' ') + "x"},
  };
  for (auto c : cases) {
    PadLeft(c.text, c.width);
    EXPECT_EQ(c.text, c.result);
  }
}

TEST(CaptionText, KeepsEveryByteAndIs26Long) {
  const std::string name = PaddedName("MY DISK");
  const std::string id("AB\xA0" "2A", 5);
  EXPECT_EQ(CaptionText(name, id), " \"MY DISK\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  AB\xA0" "2A");
  const std::string zeros(16, '\0');
  EXPECT_EQ(CaptionText(zeros, std::string(5, '\0')).size(), 26u);
}

TEST(DisplayName, CutsTheFolderNormalisesTheExtensionAndCentres) {
  const struct {
    std::string path;
    std::string name;
  } cases[] = {
      {"C:\\disks\\GAMES.D64", std::string(11, ' ') + "GAMES.d64"},
      {"GAMES.d64", std::string(11, ' ') + "GAMES.d64"},
      {"C:\\disks\\games.d64 ", std::string(10, ' ') + "games .d64"},
      {"GAMES", std::string(11, ' ') + "GAMES.d64"},
      {"my.disk.D64", std::string(10, ' ') + "my.disk.d64"},
      {"side.a.d64", std::string(10, ' ') + "side.a.d64"},
      {"x.d6", std::string(13, ' ') + "x.d64"},
      {"x.", std::string(13, ' ') + "x.d64"},
      {"archive.zip.txt", std::string(8, ' ') + "archive.zip.d64"},
      {"C:\\a.b\\noext", std::string(11, ' ') + "noext.d64"},
      {"C:\\disks\\", std::string(13, ' ') + ".d64"},
      {"", std::string(13, ' ') + ".d64"},
      {std::string(26, 'n') + ".d64", std::string(26, 'n') + ".d64"},   // 30 characters: no spaces
      {std::string(24, 'n') + ".d64", std::string(1, ' ') + std::string(24, 'n') + ".d64"},
      {std::string(60, 'n') + ".d64", std::string(60, 'n') + ".d64"},
      // Names are UTF-8: the extension and the centring count characters.
      {"C:\\Łukasz\\łódź.d64", std::string(11, ' ') + "łódź.d64"},
      {"ゲーム.D64", std::string(12, ' ') + "ゲーム.d64"},
      {"x.żół", std::string(13, ' ') + "x.d64"},
      {"x.żółw", std::string(12, ' ') + "xw.d64"},
      {"🎮🎮.d64", std::string(12, ' ') + "🎮🎮.d64"},
      {"ąąąąąąąąąąąąąąąąąąąąąąąąąą.d64", "ąąąąąąąąąąąąąąąąąąąąąąąąąą.d64"},  // 30 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeDisplayName(c.path), c.name);
  }
}

}  // namespace
