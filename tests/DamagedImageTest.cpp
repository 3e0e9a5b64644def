// The reader against damaged images: files cut anywhere on track 18, every
// type byte, every link of the first directory sector, looping chains and
// chains that wander off track 18. Each expectation comes from a small model
// of the disk layout written here, never from the code under test, so a
// slip in the reader cannot hide in its own expectations.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTrack18 = 91392;
constexpr std::size_t kHeaderEnd = kTrack18 + 0xA2 + 5;  // the last header byte read, plus one
constexpr std::size_t kTrack18End = kTrack18 + 19 * 256;
constexpr std::size_t kFirstDirSector = kTrack18 + 256;

// The usual order of a full directory: the drive fills track 18 with an
// interleave of three.
const std::vector<std::uint8_t> kInterleaved = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};

// --- The model ---------------------------------------------------------------

// The line of the entry at `at`, from the drive's reading of the type byte:
// bits 0-2 the kind, bit 6 locked, bit 7 closed.
std::string ModelLine(const std::uint8_t* e) {
  static const char* const kinds[8] = {"del", "seq", "prg", "usr", "rel", "???", "???", "???"};
  const std::uint8_t type = e[2];
  const char* mark = (type & 0x40) ? "<" : (type & 0x80) ? " " : "*";
  std::string size = std::to_string(e[30] + 256 * e[31]);
  if (size.size() < 3) size.insert(0, 3 - size.size(), ' ');
  return size + "  \"" + std::string(reinterpret_cast<const char*>(e + 5), 16) + "\"  " + kinds[type & 7] + mark;
}

std::size_t SectorOffset(unsigned sector) { return kTrack18 + 256 * sector; }

// The lines of the used entries of one sector (at file offset 91392 + 256 s).
std::vector<std::string> ModelLines(const std::vector<std::uint8_t>& image, unsigned sector) {
  std::vector<std::string> lines;
  for (int slot = 0; slot < 8; ++slot) {
    const std::uint8_t* e = image.data() + SectorOffset(sector) + 32 * slot;
    if (e[2] != 0) lines.push_back(ModelLine(e));
  }
  return lines;
}

// What the reader shows of `image` cut to `length` bytes when its directory
// is the chain `chain`: the used entries of each sector in chain order, up to
// the first entry that does not fit in the file whole.
struct Shown {
  bool headerRead = false;
  std::vector<std::string> lines;
  bool failed = false;
};

Shown ModelCut(const std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& chain, std::size_t length) {
  Shown shown;
  if (length < kHeaderEnd) {
    shown.failed = true;
    return shown;
  }
  shown.headerRead = true;
  for (std::uint8_t sector : chain)
    for (int slot = 0; slot < 8; ++slot) {
      const std::size_t at = SectorOffset(sector) + 32 * slot;
      if (at + 32 > length) {
        shown.failed = true;
        return shown;
      }
      if (image[at + 2] != 0) shown.lines.push_back(ModelLine(image.data() + at));
    }
  return shown;
}

// The sectors the walk visits in a whole file: it follows sector numbers from
// sector 1 and stops at the link 0/255 or at a sector it has already read.
std::vector<std::uint8_t> ModelWalk(const std::vector<std::uint8_t>& image) {
  std::vector<std::uint8_t> walk;
  std::bitset<256> seen;
  unsigned sector = 1;
  for (;;) {
    walk.push_back(static_cast<std::uint8_t>(sector));
    seen.set(sector);
    const std::uint8_t track = image[SectorOffset(sector)];
    const std::uint8_t next = image[SectorOffset(sector) + 1];
    if ((track == 0 && next == 0xFF) || seen.test(next)) return walk;
    sector = next;
  }
}

// --- Running the reader ---------------------------------------------------

const char* const kBeyondEnd = "Read beyond end of file";

// A surface with something on it, to see what the reader changes.
RecordingSurface Preloaded() {
  RecordingSurface surface;
  surface.Lines = {"earlier line"};
  surface.Caption = "earlier caption";
  surface.Label = "earlier label";
  return surface;
}

// A full directory: the interleaved chain, most slots used, a few empty ones
// between used ones so that cut points fall both on and off listed entries.
ImageBuilder FullDirectory() {
  ImageBuilder image;
  image.Name("DAMAGED").Id(std::string("7Z\xA0" "2A", 5)).Chain(kInterleaved);
  for (std::uint8_t s : kInterleaved)
    for (int slot = 0; slot < 8; ++slot)
      if ((s + slot) % 5 != 0)
        image.Entry(s, slot, static_cast<std::uint8_t>(0x80 + (s + slot) % 5), "S" + std::to_string(s) + "E" + std::to_string(slot),
                    static_cast<std::uint16_t>(s * 10 + slot));
  return image;
}

// Each test works in a fresh folder made current, so that images are named
// bare, as Next and Back name them, and the label is known in advance.
class DamagedImage : public ::testing::Test {
 protected:
  WorkFolder dir;
};

// --- Cut files ------------------------------------------------------------

TEST_F(DamagedImage, EveryCutOfTrack18ShowsWhatArrivedWholeThenFails) {
  ImageBuilder image = FullDirectory();
  const std::vector<std::uint8_t> bytes = image.Bytes();
  const std::string caption = " \"DAMAGED" + std::string(9, '\xA0') + "\"  7Z\xA0" "2A";
  const std::string label = std::string(12, ' ') + "cut.d64";

  // Lengths from the start of track 18 to its end in entry steps, each also
  // one byte short; the header boundary itself; an empty file; the whole image.
  std::vector<std::size_t> lengths = {0, kHeaderEnd - 1, kHeaderEnd, bytes.size()};
  for (std::size_t length = kTrack18; length <= kTrack18End; length += 32) {
    lengths.push_back(length);
    lengths.push_back(length - 1);
  }
  // Cut one file ever shorter instead of writing each length afresh.
  std::sort(lengths.rbegin(), lengths.rend());
  const fs::path path = "cut.d64";
  image.Write(path);

  int failedCuts = 0;
  for (std::size_t length : lengths) {
    SCOPED_TRACE("file length " + std::to_string(length));
    fs::resize_file(path, length);
    const Shown expected = ModelCut(bytes, kInterleaved, length);
    RecordingSurface surface = Preloaded();
    EXPECT_EQ(Show(surface, path.string()), expected.failed ? kBeyondEnd : "");
    if (!expected.headerRead) {
      EXPECT_EQ(surface.Clears, 0);
      EXPECT_EQ(surface.Lines, std::vector<std::string>{"earlier line"});
      EXPECT_EQ(surface.Caption, "earlier caption");
      EXPECT_EQ(surface.Label, "earlier label");
    } else {
      EXPECT_EQ(surface.Clears, 1);
      EXPECT_EQ(surface.Caption, caption);
      EXPECT_EQ(surface.Label, label);
      EXPECT_EQ(surface.Lines, expected.lines);
    }
    failedCuts += expected.failed;
  }
  // The model itself must have seen both outcomes, and the whole directory.
  EXPECT_EQ(ModelCut(bytes, kInterleaved, bytes.size()).lines.size(), 144u - 144u / 5);
  EXPECT_GT(failedCuts, 300);
}

// --- Type bytes -----------------------------------------------------------

TEST_F(DamagedImage, EveryTypeByteGivesTheDrivesTypeAndMark) {
  // Type byte t sits in image t / 128, slot t % 128 of a 16-sector chain;
  // byte 0 marks an empty slot and gives no line.
  std::vector<std::uint8_t> chain;
  for (std::uint8_t s = 1; s <= 16; ++s) chain.push_back(s);
  for (int half = 0; half < 2; ++half) {
    ImageBuilder image;
    image.Chain(chain);
    std::vector<std::string> expected;
    for (int t = half * 128; t < half * 128 + 128; ++t) {
      char name[8];
      std::snprintf(name, sizeof name, "T%02X", t);
      const std::uint8_t sector = static_cast<std::uint8_t>(1 + (t % 128) / 8);
      image.Entry(sector, t % 8, static_cast<std::uint8_t>(t), name, static_cast<std::uint16_t>(t * 3));
      if (t == 0) continue;
      static const char* const kinds[8] = {"del", "seq", "prg", "usr", "rel", "???", "???", "???"};
      const char* mark = (t & 0x40) ? "<" : (t & 0x80) ? " " : "*";
      std::string size = std::to_string(t * 3);
      size.insert(0, 3 - std::min<std::size_t>(3, size.size()), ' ');
      expected.push_back(size + "  \"" + PaddedName(name) + "\"  " + kinds[t & 7] + mark);
    }
    const fs::path path = "types.d64";
    image.Write(path);
    RecordingSurface surface;
    ASSERT_EQ(Show(surface, path.string()), "");
    ASSERT_EQ(surface.Lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(surface.Lines[i], expected[i]) << "line " << i;
      EXPECT_EQ(surface.Lines[i].size(), 29u) << "line " << i;
    }
  }
}

// --- Links ----------------------------------------------------------------

TEST_F(DamagedImage, EveryLinkOfTheFirstSectorEndsAndKeepsTheListing) {
  // The interleaved chain with one entry per sector; behind it the sectors at
  // 19 and beyond (track 19 onward in the file) carry an entry each and links
  // scattered over 0-255, some of them ending, so that each link sends the
  // walk along a path of its own.
  ImageBuilder image;
  image.Chain(kInterleaved);
  std::uint32_t x = 2463534242u;
  for (unsigned s = 1; s < 256; ++s) {
    const std::uint8_t sector = static_cast<std::uint8_t>(s);
    if (s >= 19) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      const bool ends = x % 7 == 0;
      image.Link(sector, ends ? 0 : static_cast<std::uint8_t>(x >> 8), ends ? 0xFF : static_cast<std::uint8_t>(x >> 16));
    }
    image.Entry(sector, static_cast<int>(s % 8), static_cast<std::uint8_t>(0x80 + s % 5), "AT" + std::to_string(s),
                static_cast<std::uint16_t>(s));
  }
  std::vector<std::uint8_t> bytes = image.Bytes();
  // The lines of each sector; sector 0, the header, shows whatever its bytes
  // make of entries.
  std::vector<std::vector<std::string>> linesOf(256);
  for (unsigned s = 0; s < 256; ++s) linesOf[s] = ModelLines(bytes, s);
  const fs::path path = "links.d64";
  image.Write(path);

  // One file, its two link bytes rewritten in place for every case. Under
  // Wine every file operation is a round trip to its server (the whole sweep
  // takes ten seconds there), so there every link on tracks 0, 18 and 255
  // and a sample of the others stand in for all of them.
  auto tried = [](unsigned link) {
#ifdef _WIN32
    const unsigned track = link >> 8;
    return track == 0 || track == 18 || track == 255 || link % 23 == 0;
#else
    (void)link;
    return true;
#endif
  };
  std::FILE* file = std::fopen(path.string().c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::size_t longest = 0;
  unsigned cases = 0, expectedCases = 0;
  for (unsigned link = 0; link < 65536; ++link) {
    if (!tried(link)) continue;
    ++expectedCases;
    const std::uint8_t track = static_cast<std::uint8_t>(link >> 8), sector = static_cast<std::uint8_t>(link);
    bytes[kFirstDirSector] = track;
    bytes[kFirstDirSector + 1] = sector;
    ASSERT_EQ(std::fseek(file, static_cast<long>(kFirstDirSector), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes.data() + kFirstDirSector, 1, 2, file), 2u);
    ASSERT_EQ(std::fflush(file), 0);

    const std::vector<std::uint8_t> walk = ModelWalk(bytes);
    longest = std::max(longest, walk.size());
    RecordingSurface surface;
    const std::string failure = Show(surface, path.string());
    std::size_t at = 0;
    bool same = failure.empty();
    for (std::size_t i = 0; same && i < walk.size(); ++i)
      for (const std::string& line : linesOf[walk[i]]) same = same && at < surface.Lines.size() && surface.Lines[at++] == line;
    if (!same || at != surface.Lines.size()) {
      ADD_FAILURE() << "link " << int(track) << "/" << int(sector) << ": \"" << failure << "\", "
                    << surface.Lines.size() << " lines over a walk of " << walk.size() << " sectors";
      break;
    }
    ++cases;
  }
  std::fclose(file);
  EXPECT_EQ(cases, expectedCases);
  EXPECT_GT(longest, 18u);  // some links led well beyond the directory
}

TEST_F(DamagedImage, CyclesOfEveryLengthEndWithEachSectorListedOnce) {
  // A chain through the first k sectors of the interleaved order whose last
  // link leads back to its j-th sector: k = 1..18, every j < k. The track of
  // the looping link varies; only its sector number counts.
  const ImageBuilder full = FullDirectory();
  const fs::path path = "cycle.d64";
  int cases = 0;
  for (std::size_t k = 1; k <= kInterleaved.size(); ++k)
    for (std::size_t j = 0; j < k; ++j) {
      SCOPED_TRACE("cycle of " + std::to_string(k - j) + " after " + std::to_string(j) + " sectors");
      ImageBuilder image = full;
      const std::vector<std::uint8_t> chain(kInterleaved.begin(), kInterleaved.begin() + static_cast<long>(k));
      image.Chain(chain);
      image.Link(chain.back(), static_cast<std::uint8_t>(j % 3 == 0 ? 18 : j % 3 == 1 ? 0 : 255), chain[j]);
      image.Write(path);

      std::vector<std::string> expected;
      for (std::uint8_t s : chain)
        for (std::string& line : ModelLines(image.Bytes(), s)) expected.push_back(std::move(line));
      RecordingSurface surface;
      EXPECT_EQ(Show(surface, path.string()), "");
      EXPECT_EQ(surface.Lines, expected);
      ++cases;
    }
  EXPECT_EQ(cases, 18 * 19 / 2);
}

TEST_F(DamagedImage, ChainsLeavingTrack18BySectorNumber) {
  // A sector number above 18 reads the bytes at 91392 + 256 s, which lie on
  // track 19 and beyond; a sector past the end of the file fails after the
  // lines already listed, and one cut short lists the entries that arrived.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> chain;  // from sector 1; ends in 0/255
    std::size_t length;               // of the file
    std::size_t shownSectors;         // how many sectors of the chain list whole
    std::size_t partialEntries;       // entries of the next sector that arrived whole
  };
  const std::size_t image35 = ImageBuilder::SectorCount(35) * 256;
  const Case cases[] = {
      {"first sector links to 19", {1, 19}, image35, 2, 0},
      {"a walk over track 19 and beyond", {1, 19, 40, 20, 100, 2}, image35, 6, 0},
      {"the last sector number", {1, 255}, image35, 2, 0},
      {"19 in a file of only 18 tracks", {1, 19}, kTrack18End, 1, 0},
      {"past the end after two sectors", {1, 3, 200}, SectorOffset(150), 2, 0},
      {"a sector cut after three entries", {1, 30, 2}, SectorOffset(30) + 3 * 32 + 31, 1, 3},
      {"the last sector just fits", {1, 255}, SectorOffset(255) + 256, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageBuilder image;
    image.Chain(c.chain);
    for (std::uint8_t s : c.chain)
      for (int slot = 0; slot < 8; slot += 2)
        image.Entry(s, slot, 0xC1, "AT" + std::to_string(s) + "/" + std::to_string(slot), s);
    const fs::path path = "far.d64";
    image.Write(path, c.length);

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.shownSectors; ++i)
      for (std::string& line : ModelLines(image.Bytes(), c.chain[i])) expected.push_back(std::move(line));
    if (c.partialEntries > 0)
      for (std::size_t slot = 0; slot < c.partialEntries; ++slot) {
        const std::uint8_t* e = image.Bytes().data() + SectorOffset(c.chain[c.shownSectors]) + 32 * slot;
        if (e[2] != 0) expected.push_back(ModelLine(e));
      }
    const bool fails = c.shownSectors < c.chain.size();
    RecordingSurface surface;
    EXPECT_EQ(Show(surface, path.string()), fails ? kBeyondEnd : "");
    EXPECT_EQ(surface.Lines, expected);
    EXPECT_EQ(surface.Clears, 1);
  }
}

}  // namespace
