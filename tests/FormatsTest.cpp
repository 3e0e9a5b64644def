// The formats beside the D64, each read through the one disk model: which
// format a name says; sizes and headers that are none of the format's,
// refused by name; the drives' free blocks of empty disks; files on every
// track of D71, D81, D80 and D82 disks; the 1571's rule for the second
// side's free blocks (a cc1541 D71 is the named case); 1581 partitions as
// sub-directories; tapes and PC files as entries. The disks come from the
// tests' own builder, which writes the layouts of formats.md.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/C64Listing.h"
#include "image/DiskFile.h"
#include "image/Formats.h"
#include "image/ImageFile.h"
#include "image/ShowImage.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = DiskBuilder::Kind;

class FormatsTest : public ::testing::Test {
 protected:
  WorkFolder dir;
};

std::string ReadError(const std::string& path, Disk& disk) {
  try {
    ReadDisk(path, disk);
    return "";
  } catch (const EInOutError& e) {
    return e.what();
  }
}

std::string Trimmed(std::string_view name) { return std::string(name.substr(0, name.find('\xA0'))); }

std::vector<std::string> Names(const Disk& disk) {
  std::vector<std::string> names;
  for (const DiskEntry& e : disk.entries) names.push_back(Trimmed(e.Name()));
  return names;
}

// The C64 listing's text in the upper-case set, as the lister's --c64
// writes it, one line after another.
std::string C64Text(const Disk& disk) {
  std::string text;
  for (const C64Line& line : C64Listing(disk, CharSet::UpperGraphics)) {
    AppendC64LineUtf8(text, line);
    text += '\n';
  }
  return text;
}

TEST(Formats, TheNamesExtensionSaysTheFormatInAnyCase) {
  const struct {
    const char* name;
    std::optional<ImageFormat> format;
    const char* extension;
  } cases[] = {
      {"a.d64", ImageFormat::D64, ".d64"},          {"A.D71", ImageFormat::D71, ".d71"},
      {"dir/game.D81", ImageFormat::D81, ".d81"},   {"c:\\pet\\x.d80", ImageFormat::D80, ".d80"},
      {"x.D82", ImageFormat::D82, ".d82"},          {"copy.G64", ImageFormat::G64, ".g64"},
      {"tape.t64", ImageFormat::T64, ".t64"},       {"GAME.P00", ImageFormat::P00, ".p00"},
      {"data.S01", ImageFormat::P00, ".s01"},       {"u.u99", ImageFormat::P00, ".u99"},
      {"rel.R00", ImageFormat::P00, ".r00"},        {"prog.PRG", ImageFormat::Prg, ".prg"},
      {"a.d64.", ImageFormat::D64, ".d64"},         {"b.d64 ", ImageFormat::D64, ".d64"},
      {".d81", ImageFormat::D81, ".d81"},           {"dir/.d81 .", ImageFormat::D81, ".d81"},
      // No image: other extensions, an image extension inside the name, a
      // PC64 letter without its two digits, a DEL file's D00 (too near the
      // disks' own names), the bare extension.
      {"x.d64.txt", std::nullopt, ""},              {"readme.txt", std::nullopt, ""},
      {"x.p0", std::nullopt, ""},                   {"x.pxx", std::nullopt, ""},
      {"x.d00", std::nullopt, ""},                  {"x.d65", std::nullopt, ""},
      {"d64", std::nullopt, ""},                    {"x.d6", std::nullopt, ""},
      {"tape.t64/readme", std::nullopt, ""},
      // A folder named as an image: the last name is what is left after
      // the separator, not the folder's.
      {"x.d64/.", std::nullopt, ""},                {"pack.d64\\", std::nullopt, ""},
      {"a.d64/ .", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatOfName(c.name), c.format);
    EXPECT_EQ(IsImageName(c.name), c.format.has_value());
    EXPECT_EQ(FormatExtension(c.name), c.extension);
  }
  EXPECT_STREQ(FormatName(ImageFormat::D82), "d82");
  EXPECT_STREQ(FormatName(ImageFormat::P00), "p00");
  EXPECT_EQ(GroupedNumber(819000), "819 000");
  EXPECT_EQ(GroupedNumber(1070662), "1 070 662");
  EXPECT_EQ(GroupedNumber(999), "999");
}

TEST_F(FormatsTest, AnImageThatIsNotItsFormatIsRefusedSayingWhatWasExpected) {
  DiskBuilder d81(Kind::D81);
  d81.At(40, 0)[2] = 'A';
  DiskBuilder d80(Kind::D80);
  d80.At(39, 0)[2] = 0;
  const Bytes notTape(200, 'x');
  const struct {
    const char* name;
    Bytes bytes;
    const char* error;
  } cases[] = {
      {"short.d81", Bytes(819000), "not a D81 image: 819 000 bytes, expected 819 200 or 822 400"},
      {"d64size.d71", Bytes(174848), "not a D71 image: 174 848 bytes, expected 349 696 or 351 062"},
      {"half.d80", Bytes(533247), "not a D80 image: 533 247 bytes, expected 533 248 or 535 331"},
      {"empty.d82", Bytes(), "not a D82 image: 0 bytes, expected 1 066 496 or 1 070 662"},
      {"header.d81", d81.Bytes(),
       "not a D81 image: its header (track 40 sector 0) holds $41 ('A') at byte 2, not the format's $44 ('D')"},
      {"header.d80", d80.Bytes(),
       "not a D80 image: its header (track 39 sector 0) holds $00 at byte 2, not the format's $43 ('C')"},
      {"bad.g64", Bytes(684, 0), "not a G64 image: it does not start with \"GCR-1541\""},
      {"bad.t64", notTape, "not a T64 image: its signature is not \"C64 tape image file\" or one like it"},
      {"bad.p00", notTape, "not a P00 file: it does not start with \"C64File\" and a zero byte"},
      {"one.prg", Bytes(1, 1), "not a program file: it is 1 bytes long, without a load address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(c.name, c.bytes);
    Disk disk;
    EXPECT_EQ(ReadError(c.name, disk), c.error);
    EXPECT_FALSE(disk.headerRead);
    EXPECT_TRUE(disk.entries.empty());
    // The window's reader refuses it the same way, with nothing shown.
    RecordingSurface surface;
    EXPECT_EQ(Show(surface, c.name), c.error);
    EXPECT_EQ(surface.Caption, "Sektorskop");
  }
  // A D64 is read at any size, as it always was: what a cut one holds is listed.
  ImageBuilder d64;
  d64.Name("CUT").Entry(1, 0, 0x82, "KEPT", 1);
  d64.Write("cut.d64", 91392 + 512);
  Disk disk;
  EXPECT_EQ(ReadError("cut.d64", disk), "");
  EXPECT_EQ(Names(disk), std::vector<std::string>{"KEPT"});
}

// Every size formats.md names, with and without error bytes, lists as the
// drive counts an empty disk: its caption, its label and its C64 header
// and BLOCKS FREE lines.
TEST_F(FormatsTest, EmptyDisksOfEveryDriveCountTheirBlocksFreeAsTheDrivePrintsThem) {
  const struct {
    Kind kind;
    const char* file;
    std::size_t sizes[2];
    unsigned free;
    const char* id;
    const char* header;  // the C64's header line, from its first quote
  } cases[] = {
      {Kind::D71, "e.D71", {349696, 351062}, 1328, "71\xA0" "2A", "\"EMPTY 1571      \" 71 2A"},
      {Kind::D81, "e.d81", {819200, 822400}, 3160, "81\xA0" "3D", "\"EMPTY 1581      \" 81 3D"},
      {Kind::D80, "e.d80", {533248, 535331}, 2052, "80\xA0" "2C", "\"EMPTY 8050      \" 80 2C"},
      {Kind::D82, "e.d82", {1066496, 1070662}, 4133, "80\xA0" "2C", "\"EMPTY 8250      \" 80 2C"},
  };
  for (const auto& c : cases) {
    for (const bool errorBytes : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (errorBytes ? " with error bytes" : ""));
      DiskBuilder disk(c.kind, errorBytes);
      const std::string drive = c.kind == Kind::D71 ? "1571" : c.kind == Kind::D81 ? "1581" : c.kind == Kind::D80 ? "8050" : "8250";
      disk.Name("EMPTY " + drive);
      ASSERT_EQ(disk.Bytes().size(), c.sizes[errorBytes]);
      disk.Write(c.file);
      Disk read;
      ASSERT_EQ(ReadError(c.file, read), "");
      EXPECT_EQ(read.BlocksFree(), c.free);
      EXPECT_TRUE(read.entries.empty());
      EXPECT_EQ(read.header.Id(), c.id);
      EXPECT_EQ(C64Text(read), "0 " + std::string(c.header) + "\n" + std::to_string(c.free) + " BLOCKS FREE.             \n");
      RecordingSurface surface;
      ASSERT_EQ(Show(surface, c.file), "");
      EXPECT_EQ(surface.Caption, " \"EMPTY " + drive + std::string(6, '\xA0') + "\"  " + c.id);
      std::string label = c.file;
      for (char& ch : label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(surface.Label, std::string(13, ' ') + label);
    }
  }
}

// Files on the first and the last tracks of each disk, the second side's
// too, and more files than a directory sector holds: listed in the order
// written, read back byte for byte by their chains; the free blocks drop
// by their sizes.
TEST_F(FormatsTest, FilesOnEveryTrackOfEveryDiskAreListedAndReadByTheirChains) {
  const struct {
    Kind kind;
    const char* file;
    int tracks[3];  // where three files start
    unsigned free;  // of the empty disk
  } cases[] = {
      {Kind::D71, "f.d71", {1, 36, 69}, 1328},
      {Kind::D81, "f.d81", {1, 41, 80}, 3160},
      {Kind::D80, "f.d80", {1, 40, 76}, 2052},
      {Kind::D82, "f.d82", {1, 78, 153}, 4133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    DiskBuilder disk(c.kind);
    std::vector<Bytes> files;
    std::vector<std::string> names;
    unsigned used = 0;
    for (int i = 0; i < 11; ++i) {
      const std::size_t size = i < 3 ? 254 * 30 + 7 : 254 * (i % 3) + 1;
      files.push_back(PatternBytes(size, static_cast<unsigned>(i + 1)));
      names.push_back("FILE " + std::to_string(i));
      const int track = i < 3 ? c.tracks[i] : 5 + i;
      disk.File(0x82, names.back(), files.back(), track, i < 3 ? 0 : 2);
      used += static_cast<unsigned>((size + 253) / 254);
    }
    disk.Write(c.file);
    Disk read;
    ASSERT_EQ(ReadError(c.file, read), "");
    EXPECT_EQ(Names(read), names);
    // The second directory sector lies on the directory's track, which
    // the free blocks leave out.
    EXPECT_EQ(read.BlocksFree(), c.free - used);
    ImageFile image(c.file);
    for (std::size_t i = 0; i < files.size(); ++i) {
      FileBytes file;
      image.ReadFile(read.entries[i], file);
      EXPECT_TRUE(file.Whole()) << names[i] << ": " << file.Reason();
      EXPECT_TRUE(file.bytes == files[i]) << names[i];
    }
  }
}

// A cc1541-written D71 leaves the second side's free counts at 18/0
// $DD-$FF at 0, while its bitmaps at 53/0 show free sectors. The 1571
// counts the $DD-$FF bytes, and so does the viewer: such a disk lists the
// free blocks of its first side alone.
TEST_F(FormatsTest, D71SecondSideCountsAt18_0AreWhatTheFreeBlocksTakeNotTheBitmapsAt53_0) {
  DiskBuilder disk(Kind::D71);
  for (int t = 36; t <= 70; ++t) disk.SetFreeCount(t, 0);
  disk.File(0x82, "ONE", PatternBytes(254 * 3, 1), 1, 0);
  disk.Write("cc1541-like.d71");
  Disk read;
  ASSERT_EQ(ReadError("cc1541-like.d71", read), "");
  EXPECT_EQ(read.BlocksFree(), 664u - 3);
  // The bitmaps still say the second side is free.
  EXPECT_EQ(disk.At(53, 0)[0], 0xFF);

#ifndef _WIN32
  if (std::system("command -v cc1541 >/dev/null 2>&1") != 0) GTEST_SKIP() << "cc1541 is not installed";
  WriteFileBytes("big", PatternBytes(300000, 7));
  ASSERT_EQ(std::system("cc1541 -q -n 'two sides' -i 71 -f big -w big cc1541.d71 >/dev/null"), 0);
  std::ifstream in("cc1541.d71", std::ios::binary);
  const Bytes made{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(made.size(), 349696u);
  const std::size_t header = 357 * 256;  // 18/0, after 17 tracks of 21 sectors
  unsigned side1 = 0, secondCounts = 0, secondBitmapFree = 0;
  for (int t = 1; t <= 35; ++t)
    if (t != 18) side1 += made[header + 4 * t];
  for (int t = 36; t <= 70; ++t) secondCounts += made[header + 0xDD + (t - 36)];
  // The sectors before 53/0: both sides in the 1541's zones.
  std::size_t track53 = 0;
  for (int t = 1; t < 53; ++t) {
    const int u = t > 35 ? t - 35 : t;
    track53 += static_cast<std::size_t>(u <= 17 ? 21 : u <= 24 ? 19 : u <= 30 ? 18 : 17);
  }
  for (int i = 0; i < 35 * 3; ++i) secondBitmapFree += static_cast<unsigned>(__builtin_popcount(made[track53 * 256 + i]));
  ASSERT_EQ(secondCounts, 0u) << "cc1541 writes the second side's counts now";
  ASSERT_GT(secondBitmapFree, 0u);
  Disk fromCc1541;
  ASSERT_EQ(ReadError("cc1541.d71", fromCc1541), "");
  EXPECT_EQ(fromCc1541.BlocksFree(), side1);
  const std::string listing = C64Text(fromCc1541);
  EXPECT_EQ(listing.substr(listing.rfind('\n', listing.size() - 2) + 1), std::to_string(side1) + " BLOCKS FREE.             \n");
#endif
}

TEST(D81, APartitionIsASubdirectoryWhereThe1581CanEnterIt) {
  const struct {
    int track, sector, sectors;
    bool subdirectory;
  } cases[] = {
      {1, 0, 120, true},    {10, 0, 1200, true}, {41, 0, 1600, true}, {78, 0, 120, true},
      {38, 0, 80, false},   // fewer than 120 sectors
      {10, 1, 120, false},  // not from sector 0
      {10, 0, 130, false},  // no multiple of 40
      {40, 0, 120, false},  // on track 40
      {38, 0, 120, false},  // across track 40
      {10, 0, 1240, false},  // up to track 40
      {79, 0, 120, false},  // past the last track
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + "/" + std::to_string(c.sector) + " " + std::to_string(c.sectors));
    EXPECT_EQ(IsSubdirectory(D81Geometry, static_cast<std::uint8_t>(c.track), static_cast<std::uint8_t>(c.sector),
                             static_cast<std::uint16_t>(c.sectors)),
              c.subdirectory);
    EXPECT_FALSE(IsSubdirectory(D64Geometry, static_cast<std::uint8_t>(c.track), static_cast<std::uint8_t>(c.sector),
                                static_cast<std::uint16_t>(c.sectors)));
  }
}

// A D81 with a sub-directory of three tracks holding files, and a small
// partition that is none: both listed as CBM ("cbm" in the window, CBM in
// the C64's listing); the sub-directory read as a disk of its own; the
// small one's bytes its sectors as they lie.
TEST_F(FormatsTest, D81PartitionsAreListedAsCbmAndASubdirectoryReadsAsADiskOfItsOwn) {
  DiskBuilder disk(Kind::D81);
  disk.Name("WITH PARTS");
  disk.File(0x82, "ROOT FILE", PatternBytes(300, 1), 1, 0);
  disk.Partition("GAMES", 20, 0, 120, true);
  disk.Partition("RAW", 5, 1, 10, false);
  const Bytes inside = PatternBytes(254 * 4 + 9, 2), second = PatternBytes(100, 3);
  disk.File(0x82, "IN GAMES", inside, 21, 0, 20);
  disk.File(0x81, "NOTES", second, 22, 5, 20);
  std::copy_n(PatternBytes(10 * 256, 4).begin(), 10 * 256, disk.At(5, 1));
  disk.Write("parts.d81");

  RecordingSurface surface;
  ASSERT_EQ(Show(surface, "parts.d81"), "");
  ASSERT_EQ(surface.Lines.size(), 3u);
  EXPECT_EQ(surface.Lines[1], "120  \"GAMES" + std::string(11, '\xA0') + "\"  cbm ");
  EXPECT_EQ(surface.Lines[2], " 10  \"RAW" + std::string(13, '\xA0') + "\"  cbm ");
  const Disk& root = surface.Shown;
  EXPECT_EQ(root.BlocksFree(), 3160u - 2 - 120 - 10);
  EXPECT_NE(C64Text(root).find("120  \"GAMES\"            CBM  "), std::string::npos) << C64Text(root);
  EXPECT_TRUE(IsSubdirectory(root, root.entries[1]));
  EXPECT_FALSE(IsSubdirectory(root, root.entries[2]));

  Disk games;
  ASSERT_TRUE(ReadPartition("parts.d81", root.entries[1], games));
  EXPECT_EQ(Names(games), (std::vector<std::string>{"IN GAMES", "NOTES"}));
  EXPECT_EQ(Trimmed(games.header.Name()), "GAMES");
  EXPECT_EQ(games.header.Id(), "PT\xA0" "3D");
  EXPECT_EQ(games.format, ImageFormat::D81);
  // Its own BAM: the partition's three tracks but its first, less the files.
  EXPECT_EQ(games.BlocksFree(), 80u - 5 - 1);
  EXPECT_EQ(C64Text(games).substr(0, 30), "0 \"GAMES           \" PT 3D\n5  ");
  FileBytes file;
  ReadDiskFile("parts.d81", games.entries[0], file);
  EXPECT_TRUE(file.bytes == inside);
  ReadDiskFile("parts.d81", games.entries[1], file);
  EXPECT_TRUE(file.bytes == second);

  // The small partition is no sub-directory: its bytes are its sectors.
  Disk none;
  EXPECT_FALSE(ReadPartition("parts.d81", root.entries[2], none));
  ReadDiskFile("parts.d81", root.entries[2], file);
  EXPECT_TRUE(file.Whole()) << file.Reason();
  EXPECT_TRUE(file.bytes == PatternBytes(10 * 256, 4));
  // On a D64 type 5 is no type, as ever.
  DirEntry odd;
  odd.Bytes[2] = 0x85;
  EXPECT_EQ(odd.Kind(), FileKind::Other);
}

// A tape: its name in the caption (24 bytes, no ID), its files as entries
// with sizes from the data offsets (the end addresses are wrong), each
// file's bytes its load address and data; a directory cut short by the
// file's end lists the files before the cut, then fails.
TEST_F(FormatsTest, ATapesFilesAreEntriesSizedByTheirDataOffsets) {
  const std::vector<TapeFile> files = {
      {"FIRST", 0x0801, PatternBytes(1000, 1)}, {"SECOND ONE", 0xC000, PatternBytes(252, 2)}, {"LAST", 0x1000, {0x60}}};
  WriteFileBytes("games.T64", TapeImage("MY TAPE", files, 5));
  RecordingSurface surface;
  ASSERT_EQ(Show(surface, "games.T64"), "");
  EXPECT_EQ(surface.Caption, " \"MY TAPE" + std::string(17, ' ') + "\"");
  EXPECT_EQ(surface.Label, std::string(11, ' ') + "games.t64");
  ASSERT_EQ(surface.Lines.size(), 3u);
  EXPECT_EQ(surface.Lines[0], "  4  \"FIRST" + std::string(11, '\xA0') + "\"  prg ");
  EXPECT_EQ(surface.Lines[1], "  1  \"SECOND ONE" + std::string(6, '\xA0') + "\"  prg ");
  EXPECT_EQ(surface.Lines[2], "  1  \"LAST" + std::string(12, '\xA0') + "\"  prg ");
  EXPECT_EQ(surface.Shown.format, ImageFormat::T64);
  EXPECT_EQ(surface.Shown.BlocksFree(), 0u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileBytes file;
    ReadDiskFile("games.T64", surface.Shown.entries[i], file);
    Bytes expected = {static_cast<std::uint8_t>(files[i].start), static_cast<std::uint8_t>(files[i].start >> 8)};
    expected.insert(expected.end(), files[i].data.begin(), files[i].data.end());
    EXPECT_TRUE(file.Whole()) << file.Reason();
    EXPECT_TRUE(file.bytes == expected) << i;
    // By the entry's bytes alone too, as a window that kept only those would.
    ReadDiskFile("games.T64", static_cast<const DirEntry&>(surface.Shown.entries[i]), file);
    EXPECT_TRUE(file.bytes == expected) << i;
  }

  Bytes cut = TapeImage("CUT", files, 5);
  cut.resize(0x40 + 32 * 2 + 10);
  WriteFileBytes("cut.t64", cut);
  RecordingSurface partly;
  EXPECT_EQ(Show(partly, "cut.t64"),
            "the tape's directory of 5 slots ends at slot 2 with the end of the file (" + std::to_string(cut.size()) +
                " bytes)");
  EXPECT_EQ(partly.Lines.size(), 2u);
  EXPECT_EQ(partly.Caption, " \"CUT" + std::string(21, ' ') + "\"");
}

// A PC64 file and a plain program file: one entry each, named by the C64
// name or by the file, of the type the extension's letter gives; the
// caption is the name, the label keeps the extension's digits.
TEST_F(FormatsTest, APcFileIsOneEntryOfTheTypeItsExtensionSays) {
  const Bytes program = PatternBytes(600, 5);
  WriteFileBytes("game.P01", Pc64Image("GAME+DOCS", program));
  WriteFileBytes("text.s00", Pc64Image("README", PatternBytes(10, 6)));
  WriteFileBytes("My Prog.prg", program);
  const struct {
    const char* file;
    const char* caption;
    const char* line;
    const char* label;
    Bytes bytes;
  } cases[] = {
      {"game.P01", "GAME+DOCS", "  3  \"GAME+DOCS\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ", "           game.p01", program},
      {"text.s00", "README", "  1  \"README\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  seq ", "           text.s00",
       PatternBytes(10, 6)},
      {"My Prog.prg", "MY PROG", "  3  \"MY PROG\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ", "          My Prog.prg",
       program},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RecordingSurface surface;
    ASSERT_EQ(Show(surface, c.file), "");
    EXPECT_EQ(surface.Caption, " \"" + PaddedName(c.caption) + "\"");
    EXPECT_EQ(surface.Lines, std::vector<std::string>{c.line});
    EXPECT_EQ(surface.Label, c.label);
    FileBytes file;
    ReadDiskFile(c.file, surface.Shown.entries[0], file);
    EXPECT_TRUE(file.Whole());
    EXPECT_TRUE(file.bytes == c.bytes);
  }
}

}  // namespace
