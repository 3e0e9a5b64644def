// The disk's map: each sector's use and owner from the BAM, the directory
// and the files' chains, written as rows of a character a sector and held
// to literal tables, for disks with cross-linked, free-marked, looping and
// broken chains, tracks the BAM does not hold, images cut short and
// sectors a G64 could not decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/DiskMap.h"
#include "image/ImageFile.h"
#include "image/ShowImage.h"
#include "tests/ImageBuilder.h"

namespace {

// A sector of a D64 image's bytes.
std::uint8_t* At(std::vector<std::uint8_t>& image, unsigned track, unsigned sector) {
  return image.data() + D64Geometry.SectorOffset(track, sector);
}

void Link(std::vector<std::uint8_t>& image, unsigned track, unsigned sector, unsigned nextTrack, unsigned nextSector) {
  At(image, track, sector)[0] = static_cast<std::uint8_t>(nextTrack);
  At(image, track, sector)[1] = static_cast<std::uint8_t>(nextSector);
}

// Marks a sector used in the BAM at 18/0 (bit clear) and counts it off.
void Use(std::vector<std::uint8_t>& image, unsigned track, unsigned sector) {
  std::uint8_t* entry = At(image, 18, 0) + 4 * track;
  entry[1 + sector / 8] &= static_cast<std::uint8_t>(~(1u << (sector % 8)));
  --entry[0];
}

void SetEntry(std::vector<std::uint8_t>& image, int slot, std::uint8_t type, unsigned track, unsigned sector) {
  std::uint8_t* e = At(image, 18, 1) + 32 * slot;
  e[2] = type;
  e[3] = static_cast<std::uint8_t>(track);
  e[4] = static_cast<std::uint8_t>(sector);
  std::fill(e + 5, e + 21, 0xA0);
  e[5] = static_cast<std::uint8_t>('A' + slot);
}

// The test's own picture of the map: a character a cell, the owner's
// letter (A for the first file) for a file's sector.
std::vector<std::string> Rows(const DiskMap& map) {
  std::vector<std::string> rows;
  for (unsigned t = 1; t <= map.tracks; ++t) {
    std::string row;
    for (unsigned s = 0; s < map.SectorsOn(t); ++s) {
      const MapCell& cell = map.At(t, s);
      switch (cell.use) {
        case SectorUse::Free: row += '.'; break;
        case SectorUse::Bam: row += '#'; break;
        case SectorUse::Directory: row += '$'; break;
        case SectorUse::File: row += static_cast<char>('A' + cell.owner); break;
        case SectorUse::Used: row += '+'; break;
        case SectorUse::CrossLinked: row += '*'; break;
        case SectorUse::MarkedFree: row += '!'; break;
        case SectorUse::Unreadable: row += '?'; break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

DiskMap MapOf(std::vector<std::uint8_t>& image, Disk& disk, std::span<const std::string> unreadable = {}) {
  MemorySource source(image);
  ReadDisk(source, D64Geometry, disk);
  DiskMap map;
  BuildDiskMap(image, disk, map, unreadable);
  return map;
}

std::vector<std::string> BlankRows(unsigned tracks) {
  std::vector<std::string> rows;
  for (unsigned t = 1; t <= tracks; ++t) rows.emplace_back(D64Geometry.SectorsPerTrack(t), '.');
  rows[17] = "#$.................";
  return rows;
}

std::vector<TrackSector> Sectors(std::initializer_list<TrackSector> list) { return list; }

TEST(DiskMap, BlankDisk) {
  std::vector<std::uint8_t> image = ImageBuilder().BlankBam().Bytes();
  Disk disk;
  const DiskMap map = MapOf(image, disk);
  EXPECT_EQ(map.tracks, 35u);
  EXPECT_EQ(Rows(map), BlankRows(35));
  EXPECT_EQ(map.counts, (std::array<unsigned, kSectorUses>{681, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(map.files.empty());
  EXPECT_EQ(map.At(18, 0).owner, kDirectoryOwner);
  EXPECT_EQ(map.At(17, 0).owner, kNoOwner);
}

// Eight files on one directory sector: A and B share two sectors; C's
// second sector is free in the BAM; D is a REL file with a side sector; E
// loops; F links to a track the disk does not have; G is a DEL entry with
// no chain; H runs into the BAM sector and on through the directory. And
// 25/3 is used in the BAM by nobody.
TEST(DiskMap, DamagedChainsAsTheirOwnUse) {
  std::vector<std::uint8_t> image = ImageBuilder().BlankBam().Bytes();
  const auto file = [&image](int slot, std::uint8_t type, std::vector<TrackSector> chain) {
    SetEntry(image, slot, type, chain[0].track, chain[0].sector);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
      Link(image, chain[i].track, chain[i].sector, chain[i + 1].track, chain[i + 1].sector);
    for (const TrackSector at : chain) Use(image, at.track, at.sector);
  };
  file(0, 0x82, {{17, 0}, {17, 10}, {17, 20}});
  Link(image, 17, 20, 0, 0xFF);
  file(1, 0x82, {{19, 0}, {17, 10}});  // then on along A's chain
  file(2, 0x81, {{20, 5}, {20, 6}});
  Link(image, 20, 6, 0, 0x80);
  std::uint8_t* bam20 = At(image, 18, 0) + 4 * 20;
  bam20[1 + 6 / 8] |= 1u << 6;  // 20/6 free again
  file(3, 0x84, {{21, 0}});
  Link(image, 21, 0, 0, 0x40);
  At(image, 18, 1)[32 * 3 + 21] = 21;  // its side sector
  At(image, 18, 1)[32 * 3 + 22] = 1;
  Link(image, 21, 1, 0, 0x11);
  Use(image, 21, 1);
  file(4, 0x82, {{22, 0}, {22, 1}});
  Link(image, 22, 1, 22, 0);
  file(5, 0x82, {{23, 0}});
  Link(image, 23, 0, 36, 0);
  SetEntry(image, 6, 0x80, 0, 0);
  file(7, 0x82, {{24, 0}});
  Link(image, 24, 0, 18, 0);
  Use(image, 25, 3);

  Disk disk;
  const DiskMap map = MapOf(image, disk);
  std::vector<std::string> rows = BlankRows(35);
  rows[16] = "A.........*.........*";
  rows[17] = "**.................";
  rows[18] = "B..................";
  rows[19] = ".....C!............";
  rows[20] = "DD.................";
  rows[21] = "EE.................";
  rows[22] = "F..................";
  rows[23] = "H..................";
  rows[24] = "...+..............";
  EXPECT_EQ(Rows(map), rows);
  EXPECT_EQ(map.counts, (std::array<unsigned, kSectorUses>{668, 0, 0, 9, 1, 4, 1, 0}));

  EXPECT_EQ(map.At(17, 10).owner, 0);
  EXPECT_EQ(map.At(17, 10).other, 1);
  EXPECT_EQ(map.At(18, 0).owner, kDirectoryOwner);
  EXPECT_EQ(map.At(18, 0).other, 7);

  ASSERT_EQ(map.files.size(), 8u);
  const struct {
    std::vector<TrackSector> chain, side;
    ChainBreak broke;
    TrackSector at;
  } files[] = {
      {{{17, 0}, {17, 10}, {17, 20}}, {}, ChainBreak::None, {17, 20}},
      {{{19, 0}, {17, 10}, {17, 20}}, {}, ChainBreak::None, {17, 20}},
      {{{20, 5}, {20, 6}}, {}, ChainBreak::None, {20, 6}},
      {{{21, 0}}, {{21, 1}}, ChainBreak::None, {21, 0}},
      {{{22, 0}, {22, 1}}, {}, ChainBreak::Loop, {22, 0}},
      {{{23, 0}}, {}, ChainBreak::NoSector, {36, 0}},
      {{}, {}, ChainBreak::None, {0, 0}},
      {{{24, 0}, {18, 0}, {18, 1}}, {}, ChainBreak::None, {18, 1}},
  };
  for (std::size_t i = 0; i < map.files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(map.files[i].entry.Bytes[5], 'A' + i);
    EXPECT_EQ(map.files[i].chain, files[i].chain);
    EXPECT_EQ(map.files[i].sideSectors, files[i].side);
    EXPECT_EQ(map.files[i].broke, files[i].broke);
    EXPECT_EQ(map.files[i].brokeAt, files[i].at);
  }
  // Each file's cells by use: A's first sector its own, two shared.
  EXPECT_EQ(map.files[0].counts, (std::array<unsigned, kSectorUses>{0, 0, 0, 1, 0, 2, 0, 0}));
  EXPECT_EQ(map.files[2].counts, (std::array<unsigned, kSectorUses>{0, 0, 0, 1, 0, 0, 1, 0}));
}

// A 40-track image: its tracks 36-40 are not in the BAM, so their sectors
// are a file's or free. A directory chain through 18/19+ maps the sector
// it read on track 19.
TEST(DiskMap, TracksTheBamDoesNotHold) {
  std::vector<std::uint8_t> image = ImageBuilder(40).BlankBam().Bytes();
  SetEntry(image, 0, 0x82, 38, 2);
  Link(image, 38, 2, 0, 0xFF);
  Link(image, 18, 1, 18, 20);  // past the track's 19 sectors: 19/1's bytes
  Link(image, 19, 1, 0, 0xFF);
  Use(image, 19, 1);
  Disk disk;
  const DiskMap map = MapOf(image, disk);
  EXPECT_EQ(map.tracks, 40u);
  std::vector<std::string> rows = BlankRows(40);
  rows[18] = ".$.................";
  rows[37] = "..A..............";
  EXPECT_EQ(Rows(map), rows);
  EXPECT_TRUE(map.bamTracks.test(35));
  EXPECT_FALSE(map.bamTracks.test(36));
  EXPECT_FALSE(map.bamTracks.test(40));
}

// An image that ends inside track 30, and sectors its source could not
// read (a G64's): those sectors are unreadable, and a chain ends at them.
TEST(DiskMap, UnreadableSectors) {
  std::vector<std::uint8_t> image = ImageBuilder().BlankBam().Bytes();
  SetEntry(image, 0, 0x82, 29, 0);
  Link(image, 29, 0, 30, 4);
  Link(image, 30, 4, 0, 0xFF);
  Use(image, 29, 0);
  Use(image, 30, 4);
  SetEntry(image, 1, 0x82, 5, 0);
  Link(image, 5, 0, 5, 1);
  Link(image, 5, 1, 0, 0xFF);
  Use(image, 5, 0);
  Use(image, 5, 1);

  std::vector<std::string> status(683);
  status[D64Geometry.SectorsBefore(5) + 1] = "track 5 sector 1: data block checksum wrong";
  status[D64Geometry.SectorsBefore(7) + 3] = "track 7 sector 3: no header block";
  image.resize(D64Geometry.SectorOffset(30, 2) + 100);  // cut inside 30/2
  Disk disk;
  const DiskMap map = MapOf(image, disk, status);
  std::vector<std::string> rows = BlankRows(35);
  rows[4] = "B?...................";
  rows[6] = "...?.................";
  rows[28] = "A.................";
  rows[29] = "..????????????????";
  for (unsigned t = 31; t <= 35; ++t) rows[t - 1] = std::string(17, '?');
  EXPECT_EQ(Rows(map), rows);
  EXPECT_EQ(map.files[0].chain, Sectors({{29, 0}, {30, 4}}));
  EXPECT_EQ(map.files[0].broke, ChainBreak::ImageEnds);
  EXPECT_EQ(map.files[1].chain, Sectors({{5, 0}, {5, 1}}));
  EXPECT_EQ(map.files[1].broke, ChainBreak::Unreadable);
  EXPECT_EQ(map.files[1].brokeAt, (TrackSector{5, 1}));
  EXPECT_EQ(map.files[1].unreadable, "track 5 sector 1: data block checksum wrong");
  EXPECT_EQ(map.At(5, 1).owner, 1);
  EXPECT_EQ(map.counts[static_cast<unsigned>(SectorUse::Unreadable)], 2u + 16u + 5u * 17u);
}

// An image with error bytes: a sector whose byte names an error is
// unreadable, and the chain is still followed through it, as the file
// reader reads it.
TEST(DiskMap, ErrorBytes) {
  ImageBuilder builder(35, true);
  std::vector<std::uint8_t> image = builder.BlankBam().Bytes();
  SetEntry(image, 0, 0x82, 3, 0);
  Link(image, 3, 0, 3, 1);
  Link(image, 3, 1, 0, 0xFF);
  Use(image, 3, 0);
  Use(image, 3, 1);
  std::uint8_t* errors = image.data() + 683 * 256;
  errors[D64Geometry.SectorsBefore(3) + 0] = 0x05;  // 23, data block checksum
  errors[D64Geometry.SectorsBefore(9) + 4] = 0x02;  // 20, header block not found
  errors[D64Geometry.SectorsBefore(9) + 5] = 0x00;  // no error, as some tools write it
  Disk disk;
  const DiskMap map = MapOf(image, disk);
  std::vector<std::string> rows = BlankRows(35);
  rows[2] = "?A...................";
  rows[8] = "....?................";
  EXPECT_EQ(Rows(map), rows);
  EXPECT_EQ(map.files[0].chain, Sectors({{3, 0}, {3, 1}}));
  EXPECT_EQ(map.files[0].broke, ChainBreak::None);
  EXPECT_EQ(map.At(3, 0).owner, 0);
}

// The map of an image file read as its format.
DiskMap MapOfFile(const std::filesystem::path& path, Disk& disk) {
  DiskMap map;
  ReadDiskMap(path.string(), disk, map);
  return map;
}

unsigned Count(const DiskMap& map, SectorUse use) { return map.counts[static_cast<unsigned>(use)]; }

// Every disk format: its rows as its tracks hold sectors, its header, BAM
// and directory sectors where the format keeps them (a D71's track 53 all
// the DOS's, a D80's and D82's BAM on track 38), and a file.
TEST(DiskMap, EveryDiskFormat) {
  const struct {
    DiskBuilder::Kind kind;
    const char* extension;
    unsigned tracks, cells, bam, fileTrack;
    std::vector<TrackSector> system;  // the header's and BAM's sectors
  } cases[] = {
      {DiskBuilder::Kind::D71, "d71", 70, 1366, 20, 40, {{18, 0}, {53, 0}, {53, 18}}},
      {DiskBuilder::Kind::D81, "d81", 80, 3200, 3, 41, {{40, 0}, {40, 1}, {40, 2}}},
      {DiskBuilder::Kind::D80, "d80", 77, 2083, 3, 77, {{39, 0}, {38, 0}, {38, 3}}},
      {DiskBuilder::Kind::D82, "d82", 154, 4166, 5, 120, {{39, 0}, {38, 0}, {38, 3}, {38, 6}, {38, 9}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    DiskBuilder builder(c.kind);
    builder.File(0x82, "ONE", PatternBytes(600, 1), static_cast<int>(c.fileTrack), 2);
    const auto path = dir / (std::string("disk.") + c.extension);
    builder.Write(path);
    Disk disk;
    const DiskMap map = MapOfFile(path, disk);
    EXPECT_EQ(map.tracks, c.tracks);
    EXPECT_EQ(map.cells.size(), c.cells);
    EXPECT_EQ(map.SectorsOn(1), c.kind == DiskBuilder::Kind::D81 ? 40u : c.kind == DiskBuilder::Kind::D71 ? 21u : 29u);
    for (const TrackSector at : c.system) EXPECT_EQ(map.At(at.track, at.sector).use, SectorUse::Bam);
    const std::vector<std::string> rows = Rows(map);
    EXPECT_EQ(rows[c.fileTrack - 1].substr(0, 6), "..AAA.");
    EXPECT_EQ(Count(map, SectorUse::Bam), c.bam);
    EXPECT_EQ(Count(map, SectorUse::Directory), 1u);
    EXPECT_EQ(Count(map, SectorUse::File), 3u);
    EXPECT_EQ(Count(map, SectorUse::Free), c.cells - c.bam - 1 - 3);
    for (unsigned t = 1; t <= c.tracks; ++t) EXPECT_TRUE(map.bamTracks.test(t)) << t;
  }
}

// A D71's second side: its bits at 53/0. A file's sector there that they
// call free is marked so; one on the first side, by 18/0's.
TEST(DiskMap, TheSecondSidesBitmapsOfAD71) {
  DiskBuilder builder(DiskBuilder::Kind::D71);
  builder.File(0x82, "TWO", PatternBytes(500, 2), 60, 0).File(0x82, "ONE", PatternBytes(300, 3), 5, 4);
  builder.At(53, 0)[3 * (60 - 36)] |= 0x02;  // 60/1 free again
  builder.At(18, 0)[4 * 5 + 1] |= 0x20;       // 5/5 free again
  TempDir dir;
  builder.Write(dir / "sides.d71");
  Disk disk;
  const DiskMap map = MapOfFile(dir / "sides.d71", disk);
  const std::vector<std::string> rows = Rows(map);
  EXPECT_EQ(rows[59], "A!................");  // 18 sectors a track on 60-65
  EXPECT_EQ(rows[4], "....B!...............");
  EXPECT_EQ(rows[52], std::string(19, '#'));
  EXPECT_EQ(Count(map, SectorUse::MarkedFree), 2u);
}

// A D81 with a partition formatted as a sub-directory (its header, BAM
// and directory on its first track, a file inside it) and one that is its
// sectors alone: the sub-directory's files follow the disk's, its free
// sectors are free by its own BAM, and a file of the disk's own directory
// inside it is cross-linked with it.
TEST(DiskMap, PartitionsOfAD81) {
  DiskBuilder builder(DiskBuilder::Kind::D81);
  builder.File(0x82, "ROOT", PatternBytes(300, 4), 1, 0)
      .Partition("PART", 10, 0, 120, true)
      .Partition("RAW", 20, 0, 40, false)
      .File(0x82, "INNER", PatternBytes(700, 5), 11, 5, 10);
  // ROOT's second sector moved into PART: 1/1 becomes 12/7.
  builder.At(1, 0)[0] = 12;
  builder.At(1, 0)[1] = 7;
  std::copy_n(builder.At(1, 1), 256, builder.At(12, 7));
  TempDir dir;
  builder.Write(dir / "parts.d81");
  Disk disk;
  const DiskMap map = MapOfFile(dir / "parts.d81", disk);
  const std::vector<std::string> rows = Rows(map);
  EXPECT_EQ(rows[0], "A+......................................");  // 1/1: used, and nobody's now
  EXPECT_EQ(rows[9], "###$....................................");
  EXPECT_EQ(rows[10], ".....DDD................................");
  EXPECT_EQ(rows[11], ".......*................................");
  EXPECT_EQ(rows[19], std::string(40, 'C'));
  EXPECT_EQ(rows[39], "###$....................................");
  ASSERT_EQ(map.files.size(), 4u);
  EXPECT_EQ(map.files[3].parent, 1);
  EXPECT_EQ(map.files[3].chain, Sectors({{11, 5}, {11, 6}, {11, 7}}));
  EXPECT_EQ(map.files[2].chain.size(), 40u);
  EXPECT_EQ(map.At(12, 7).owner, 0);
  EXPECT_EQ(map.At(12, 7).other, 1);
  EXPECT_EQ(map.At(10, 20).owner, 1);  // PART's, free in its BAM
  EXPECT_EQ(map.At(10, 20).use, SectorUse::Free);
  // Inside PART nothing is used but its own sectors and INNER's.
  EXPECT_EQ(Count(map, SectorUse::Used), 1u);
  EXPECT_EQ(Count(map, SectorUse::Bam), 6u);
  EXPECT_EQ(Count(map, SectorUse::Directory), 2u);
  EXPECT_EQ(Count(map, SectorUse::File), 1u + 3u + 40u);
  EXPECT_EQ(Count(map, SectorUse::CrossLinked), 1u);
}

// A G64: the sectors its bit streams give, and those they do not as
// unreadable, where a file's chain ends with the decoder's words (its
// third sector, past the break, is used by nobody then).
TEST(DiskMap, AG64sSectors) {
  std::vector<std::uint8_t> d64 = ImageBuilder().BlankBam().Bytes();
  SetEntry(d64, 0, 0x82, 17, 0);
  Link(d64, 17, 0, 17, 1);
  Link(d64, 17, 1, 17, 2);
  Link(d64, 17, 2, 0, 0xFF);
  for (unsigned s = 0; s < 3; ++s) Use(d64, 17, s);
  std::vector<std::vector<std::uint8_t>> tracks;
  for (unsigned t = 1; t <= 35; ++t) {
    gcr::Damage damage;
    if (t == 17) damage.sector = 1, damage.dataChecksum = true;
    if (t == 30) damage.sector = 4, damage.omit = true;
    tracks.push_back(gcr::EncodeTrack(At(d64, t, 0), t, damage));
  }
  TempDir dir;
  WriteFileBytes(dir / "disk.g64", gcr::G64File(tracks));
  Disk disk;
  const DiskMap map = MapOfFile(dir / "disk.g64", disk);
  ASSERT_EQ(map.tracks, 35u);
  std::vector<std::string> rows = BlankRows(35);
  rows[16] = "A?+..................";
  rows[29] = "....?.............";
  EXPECT_EQ(Rows(map), rows);
  EXPECT_EQ(map.files[0].chain, Sectors({{17, 0}, {17, 1}}));
  EXPECT_EQ(map.files[0].broke, ChainBreak::Unreadable);
  EXPECT_EQ(map.files[0].unreadable, "track 17 sector 1: data block checksum wrong");
}

// A tape or a PC file holds no sectors to map.
TEST(DiskMap, NoMapOfATape) {
  TempDir dir;
  WriteFileBytes(dir / "tape.t64", TapeImage("TAPE", {{"ONE", 0x0801, {1, 2, 3}}}));
  Disk disk;
  DiskMap map;
  EXPECT_THROW(ReadDiskMap((dir / "tape.t64").string(), disk, map), EInOutError);
  EXPECT_TRUE(map.cells.empty());
}

// Any bytes make a map: nothing of the image, an image of one sector.
TEST(DiskMap, AnyBytes) {
  Disk disk;
  DiskMap map;
  BuildDiskMap({}, disk, map);
  EXPECT_EQ(map.tracks, 35u);
  EXPECT_EQ(map.counts[static_cast<unsigned>(SectorUse::Unreadable)], 683u);
  std::vector<std::uint8_t> one(256, 0xFF);
  disk.chain = {{18, 1}};
  BuildDiskMap(one, disk, map);
  EXPECT_EQ(map.counts[static_cast<unsigned>(SectorUse::Free)], 1u);
}

}  // namespace
