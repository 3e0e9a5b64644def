// T64 tapes built from the format's table: the directory's entries shaped
// as a disk's, sizes from the data offsets (not the end addresses), used
// slots of 0, unsorted offsets, offsets past the end and tapes cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/T64.h"
#include "tests/ImageBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Slot {
  std::uint8_t slotType = 1;
  std::uint8_t fileType = 0x82;
  std::uint16_t start = 0x0801, end = 0;
  std::uint32_t offset = 0;
  std::string name;  // padded with spaces to 16
};

// A tape of `slots` directory slots (the given ones first), a used count,
// and `data` placed from `dataAt` on.
Bytes Tape(const std::vector<Slot>& entries, unsigned slots, unsigned used, const Bytes& data, std::size_t dataAt,
           const std::string& signature = "C64 tape image file") {
  const std::size_t directory = 0x40 + 32 * static_cast<std::size_t>(slots);
  Bytes t(std::max(dataAt, directory), 0);
  std::copy(signature.begin(), signature.end(), t.begin());
  Le16(t, 0x20, 0x0101);
  Le16(t, 0x22, slots);
  Le16(t, 0x24, used);
  const std::string name = "MY TAPE";
  std::fill_n(t.begin() + 0x28, 24, ' ');
  std::copy(name.begin(), name.end(), t.begin() + 0x28);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Slot& s = entries[i];
    const std::size_t at = 0x40 + 32 * i;
    t[at] = s.slotType;
    t[at + 1] = s.fileType;
    Le16(t, at + 2, s.start);
    Le16(t, at + 4, s.end);
    for (int k = 0; k < 4; ++k) t[at + 8 + k] = static_cast<std::uint8_t>(s.offset >> (8 * k));
    std::fill_n(t.begin() + at + 16, 16, ' ');
    std::copy(s.name.begin(), s.name.end(), t.begin() + at + 16);
  }
  t.resize(std::max(dataAt, directory));
  t.insert(t.end(), data.begin(), data.end());
  return t;
}

Bytes Data(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 3);
  return b;
}

std::string Name(const t64::TapeFile& f) { return std::string(f.entry.Name()); }

// What a test expects of one file: its name bytes (0xA0 fill), type byte,
// data size, blocks and problem.
struct Expect {
  std::string name;
  std::uint8_t type;
  std::uint32_t size;
  std::uint16_t blocks;
  std::string problem;
};

std::string Padded(const std::string& s) { return s + std::string(16 - s.size(), '\xA0'); }

TEST(T64, EntriesAndSizesFromTheDataOffsets) {
  // Three files of 100, 300 and 508 bytes from offset 0x200 on, with end
  // addresses that are wrong in the common way ($C3C6 for each).
  const Bytes data = Data(908, 1);
  const std::vector<Slot> sorted = {
      {1, 0x82, 0x0801, 0xC3C6, 0x200, "FIRST"},
      {1, 0x82, 0x1000, 0xC3C6, 0x200 + 100, "SECOND ONE"},
      {1, 0x82, 0xC000, 0xC3C6, 0x200 + 400, "THIRD"},
  };
  const std::vector<Slot> unsorted = {sorted[2], sorted[0], sorted[1]};
  Bytes cutDirectory = Tape(sorted, 40, 3, {}, 0);
  cutDirectory.resize(0x40 + 32 * 2 + 10);
  const std::vector<Expect> inOrder = {
      {Padded("FIRST"), 0x82, 100, 1, ""}, {Padded("SECOND ONE"), 0x82, 300, 2, ""}, {Padded("THIRD"), 0x82, 508, 3, ""}};
  const struct {
    const char* what;
    Bytes tape;
    std::vector<Expect> files;
    std::string error;
  } cases[] = {
      {"sorted offsets, wrong end addresses", Tape(sorted, 4, 3, data, 0x200), inOrder, ""},
      {"used slots 0", Tape(sorted, 4, 0, data, 0x200), inOrder, ""},
      {"unsorted offsets", Tape(unsorted, 3, 3, data, 0x200), {inOrder[2], inOrder[0], inOrder[1]}, ""},
      {"more used than slots", Tape(sorted, 1, 3, data, 0x200), inOrder, ""},
      {"a signature of another writer", Tape(sorted, 3, 3, data, 0x200, "C64S tape file\0v1.0"), inOrder, ""},
      {"an offset past the end",
       Tape({sorted[0], {1, 0x82, 0x0801, 0, 5000, "GONE"}, sorted[1]}, 3, 3, Bytes(data.begin(), data.begin() + 400),
            0x200),
       {inOrder[0], {Padded("GONE"), 0x82, 0, 0, "its data offset 5000 lies past the end of the file (912 bytes)"},
        inOrder[1]},
       ""},
      {"the tape ends inside the last file", Tape(sorted, 3, 3, Bytes(data.begin(), data.begin() + 450), 0x200),
       {inOrder[0], inOrder[1], {Padded("THIRD"), 0x82, 50, 1, ""}}, ""},
      {"the tape ends inside its directory", cutDirectory,
       {{Padded("FIRST"), 0x82, 0, 0, "its data offset 512 lies past the end of the file (138 bytes)"},
        {Padded("SECOND ONE"), 0x82, 0, 0, "its data offset 612 lies past the end of the file (138 bytes)"}},
       "the tape's directory of 40 slots ends at slot 2 with the end of the file (138 bytes)"},
      // Slot types other than 1 are no files; the type byte of a disk's
      // closed file stays, any other becomes PRG; a name of spaces is empty.
      {"slot and file types",
       Tape({{0, 0x82, 0x0801, 0, 0x200, "FREE"}, {1, 0x81, 0, 0, 0x200, "TEXT"}, {1, 0x00, 0x0801, 0, 0x210, ""},
             {3, 0x82, 0, 0, 0x220, "SNAPSHOT"}, {1, 0x44, 0x0801, 0, 0x230, "A  B "}, {1, 0xC2, 0x0801, 0, 0x240, "LOCKED"}},
            6, 0, Data(0x50, 7), 0x200),
       {{Padded("TEXT"), 0x81, 16, 1, ""}, {Padded(""), 0x82, 32, 1, ""}, {Padded("A  B"), 0x82, 16, 1, ""},
        {Padded("LOCKED"), 0xC2, 16, 1, ""}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t64::Tape tape;
    EXPECT_EQ(t64::ReadTape(c.tape, c.tape.size(), tape), c.error);
    ASSERT_EQ(tape.files.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      SCOPED_TRACE(i);
      const t64::TapeFile& f = tape.files[i];
      EXPECT_EQ(Name(f), c.files[i].name);
      EXPECT_EQ(f.entry.Type(), c.files[i].type);
      EXPECT_EQ(f.size, c.files[i].size);
      EXPECT_EQ(f.entry.Blocks(), c.files[i].blocks);
      EXPECT_EQ(f.problem, c.files[i].problem);
      EXPECT_EQ(f.entry.Bytes[0] | f.entry.Bytes[1] | f.entry.Bytes[3] | f.entry.Bytes[4], 0);
    }
  }
}

TEST(T64, AFileIsItsLoadAddressAndItsData) {
  const Bytes data = Data(600, 9);
  const Bytes tape = Tape({{1, 0x82, 0x1234, 0, 0x100 + 100, "B"}, {1, 0x82, 0xABCD, 0xFFFF, 0x100, "A"}}, 2, 2, data, 0x100);
  t64::Tape t;
  ASSERT_EQ(t64::ReadTape(tape, tape.size(), t), "");
  ASSERT_EQ(t.files.size(), 2u);
  Bytes b = {0x34, 0x12};
  b.insert(b.end(), data.begin() + 100, data.end());
  EXPECT_EQ(t64::FileBytes(tape, t.files[0]), b);
  EXPECT_EQ(t.files[0].entry.Blocks(), 2);  // 502 bytes
  Bytes a = {0xCD, 0xAB};
  a.insert(a.end(), data.begin(), data.begin() + 100);
  EXPECT_EQ(t64::FileBytes(tape, t.files[1]), a);
  EXPECT_EQ(t.version, 0x0101);
  EXPECT_EQ(std::string(t.name.begin(), t.name.end()), "MY TAPE                 ");
  EXPECT_EQ(t64::DirectorySize(tape), 0x40u + 64);
  // A tape file read with a shorter buffer gives what there is.
  EXPECT_EQ(t64::FileBytes(Bytes(tape.begin(), tape.begin() + 0x100 + 10), t.files[1]).size(), 12u);
}

TEST(T64, FilesThatAreNoTape) {
  const Bytes good = Tape({{1, 0x82, 0x0801, 0, 0x60, "X"}}, 1, 1, Data(10, 0), 0x60);
  Bytes d64(174848, 0);
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"short", Bytes(good.begin(), good.begin() + 63)},
      {"a D64", d64},
      {"no \"tape\"", Tape({}, 1, 0, {}, 0x60, "C64 image file")},
      {"no \"C64\" first", Tape({}, 1, 0, {}, 0x60, " C64 tape image file")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t64::Tape tape;
    const std::string error = t64::ReadTape(c.file, c.file.size(), tape);
    EXPECT_EQ(error.rfind("not a T64 image: ", 0), 0u) << error;
    EXPECT_TRUE(tape.files.empty());
  }
  t64::Tape tape;
  EXPECT_EQ(t64::ReadTape({}, 0, tape), "not a T64 image: it is 0 bytes long, shorter than a T64 header (64 bytes)");
  EXPECT_EQ(t64::ReadTape(d64, d64.size(), tape),
            "not a T64 image: its signature is not \"C64 tape image file\" or one like it");
  // "TAPE" in capitals is a tape too.
  const Bytes capitals = Tape({{1, 0x82, 0x0801, 0, 0x60, "X"}}, 1, 1, Data(10, 0), 0x60, "C64S TAPE IMAGE FILE");
  EXPECT_EQ(t64::ReadTape(capitals, capitals.size(), tape), "");
  EXPECT_EQ(tape.files.size(), 1u);
}

}  // namespace
