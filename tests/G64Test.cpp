// G64 images decoded into sectors: the G64s cc1541 writes give back its
// D64 byte for byte; a table of damaged tracks (syncs off the byte grid, a
// sector across the stream's end, bad GCR codes, wrong checksums, missing
// blocks) each named by track and sector; headers that are no G64.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "image/DiskFile.h"
#include "image/G64.h"
#include "image/G64Source.h"
#include "image/Geometry.h"
#include "image/ImageFile.h"
#include "image/ShowImage.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using g64::SectorStatus;
using gcr::Damage;
using gcr::EncodeTrack;
using gcr::G64File;
using gcr::kId1;
using gcr::kId2;

// The stream turned round: its bits from bit `by` on, then the first ones.
Bytes Rotate(const Bytes& stream, std::size_t by) {
  const std::size_t n = stream.size() * 8;
  Bytes out(stream.size(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from = (i + by) % n;
    if ((stream[from / 8] >> (7 - from % 8)) & 1) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
  }
  return out;
}


// A D64's bytes of some pattern, one value a sector and position.
Bytes PatternDisk() {
  Bytes d64(D64Geometry.SectorsBefore(36) * 256);
  for (std::size_t i = 0; i < d64.size(); ++i) d64[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8) * 13);
  return d64;
}

const std::uint8_t* TrackOf(const Bytes& d64, unsigned track) { return d64.data() + D64Geometry.SectorOffset(track, 0); }

#ifndef _WIN32
Bytes Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
#endif

TEST(G64, ImagesThatCc1541WroteDecodeToItsD64ByteForByte) {
#ifdef _WIN32
  GTEST_SKIP() << "cc1541 runs natively";
#else
  if (std::system("command -v cc1541 >/dev/null 2>&1") != 0) GTEST_SKIP() << "cc1541 is not installed";
  TempDir dir;
  std::string files;
  for (const int size : {1, 254, 3000, 40000, 90000}) {
    const auto path = dir / ("f" + std::to_string(size));
    std::ofstream out(path, std::ios::binary);
    std::uint32_t x = static_cast<std::uint32_t>(size);
    for (int i = 0; i < size; ++i) out.put(static_cast<char>((x = x * 1103515245u + 12345u) >> 16));
    out.close();
    files += " -f f" + std::to_string(size) + " -w '" + path.string() + "'";
  }
  // Both images from one command.
  const std::string command = "cc1541 -q -n 'gcr round trip' -i g6" + files + " -g '" + (dir / "t.g64").string() +
                              "' '" + (dir / "t.d64").string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Bytes g64 = Slurp(dir / "t.g64"), d64 = Slurp(dir / "t.d64");
  ASSERT_EQ(d64.size(), 174848u);
  const g64::Disk disk = g64::DecodeDisk(g64);
  EXPECT_EQ(disk.error, "");
  EXPECT_EQ(disk.tracks, 35u);
  EXPECT_TRUE(disk.bytes == d64) << "the decoded sectors differ from cc1541's D64";
  EXPECT_EQ(std::count(disk.status.begin(), disk.status.end(), SectorStatus::Ok), 683);

  // Track 18 alone, as the listing reads it, through the header's tables.
  g64::Header header;
  ASSERT_EQ(g64::ParseHeader(g64, g64.size(), header), "");
  EXPECT_EQ(g64::HeaderSize(g64), 12u + 8u * header.halfTracks);
  const g64::Track t18 = g64::ReadTrack(g64, header, 18);
  ASSERT_EQ(t18.sectors.size(), 19u);
  EXPECT_EQ(t18.FirstError(), "");
  EXPECT_TRUE(std::equal(t18.sectors[0].bytes.begin(), t18.sectors[0].bytes.end(), TrackOf(d64, 18)));

  // Read as an image: every sector its source's, the same listing and the
  // same files; the listing decodes track 18 alone, a file its own tracks.
  MemorySource file(g64);
  G64Source sectors(file);
  EXPECT_EQ(sectors.Size(), d64.size());
  Bytes decoded(d64.size());
  EXPECT_EQ(sectors.ReadAt(0, decoded.data(), decoded.size() + 100), d64.size());
  EXPECT_TRUE(decoded == d64);
  G64Source fresh(file);
  Disk fromG64, fromD64;
  ReadDisk(fresh, D64Geometry, fromG64);
  EXPECT_EQ(fresh.TracksDecoded(), 1u);
  ReadDisk((dir / "t.d64").string(), fromD64);
  ASSERT_EQ(fromG64.entries.size(), 5u);
  FileBytes a, b;
  ReadDiskFile(fresh, D64Geometry, fromG64.entries[0], a);  // 1 byte: one sector
  EXPECT_EQ(fresh.TracksDecoded(), 2u);
  for (std::size_t i = 0; i < fromG64.entries.size(); ++i) {
    EXPECT_EQ(fromG64.entries[i].Bytes, fromD64.entries[i].Bytes);
    ReadDiskFile(fresh, D64Geometry, fromG64.entries[i], a);
    ReadDiskFile((dir / "t.d64").string(), fromD64.entries[i], b);
    EXPECT_TRUE(a.Whole() && a.bytes == b.bytes) << i;
  }
#endif
}

// One track of the pattern disk written with a fault, and what comes of it.
struct TrackCase {
  const char* what;
  unsigned track;
  Damage damage;
  std::function<Bytes(const Bytes&)> change;  // applied to the written stream
  int sector;                                 // the sector that is not whole (-1: none)
  SectorStatus status;
  const char* error;
};

TEST(G64, DamagedTracksNameTrackAndSector) {
  const Bytes d64 = PatternDisk();
  const auto same = [](const Bytes& s) { return s; };
  // Sector 0's data block starts 29 bytes in (sync 5, header 10, gap 9,
  // sync 5) and is 325 bytes long: a turn of 29 * 8 + 1000 bits puts the
  // stream's end inside it.
  const TrackCase cases[] = {
      {"as written", 18, {}, same, -1, SectorStatus::Ok, ""},
      {"syncs off the byte grid", 18, {}, [](const Bytes& s) { return Rotate(s, 3); }, -1, SectorStatus::Ok, ""},
      {"syncs off the grid the other way", 7, {}, [](const Bytes& s) { return Rotate(s, s.size() * 8 - 5); }, -1,
       SectorStatus::Ok, ""},
      {"a sector across the stream's end", 18, {}, [](const Bytes& s) { return Rotate(s, 29 * 8 + 1000); }, -1,
       SectorStatus::Ok, ""},
      {"a sync across the stream's end", 18, {}, [](const Bytes& s) { return Rotate(s, 362 * 3 * 8 + 20); }, -1,
       SectorStatus::Ok, ""},
      {"a bad GCR code in the data", 18, {.sector = 1, .dataGcr = true}, same, 1, SectorStatus::DataBadGcr,
       "track 18 sector 1: bad GCR code in the data block"},
      {"a bad GCR code in the header", 35, {.sector = 16, .headerGcr = true}, same, 16, SectorStatus::HeaderBadGcr,
       "track 35 sector 16: bad GCR code in the header block"},
      {"a wrong data checksum", 18, {.sector = 1, .dataChecksum = true}, same, 1, SectorStatus::DataChecksum,
       "track 18 sector 1: data block checksum wrong"},
      {"a wrong header checksum", 1, {.sector = 20, .headerChecksum = true}, same, 20, SectorStatus::HeaderChecksum,
       "track 1 sector 20: header block checksum wrong"},
      {"a missing sector", 18, {.sector = 5, .omit = true}, same, 5, SectorStatus::NoHeader,
       "track 18 sector 5: no header block found"},
      {"a header without its data", 18, {.sector = 0, .noData = true}, same, 0, SectorStatus::NoDataBlock,
       "track 18 sector 0: no data block after its header"},
      {"the last data block missing, across the end", 18, {.sector = 18, .noData = true},
       [](const Bytes& s) { return Rotate(s, 362 * 18 * 8 + 100); }, 18, SectorStatus::NoDataBlock,
       "track 18 sector 18: no data block after its header"},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes stream = c.change(EncodeTrack(TrackOf(d64, c.track), c.track, c.damage));
    const g64::Track track = g64::DecodeTrack(stream, c.track);
    ASSERT_EQ(track.sectors.size(), D64Geometry.SectorsPerTrack(c.track));
    for (unsigned s = 0; s < track.sectors.size(); ++s) {
      SCOPED_TRACE(s);
      const g64::Sector& sector = track.sectors[s];
      if (static_cast<int>(s) == c.sector) {
        EXPECT_EQ(sector.status, c.status);
        continue;
      }
      EXPECT_EQ(sector.status, SectorStatus::Ok);
      EXPECT_TRUE(std::equal(sector.bytes.begin(), sector.bytes.end(), TrackOf(d64, c.track) + 256 * s));
    }
    EXPECT_EQ(track.FirstError(), c.error);
  }
}

TEST(G64, AWholeDiskWithAFaultKeepsTheRest) {
  const Bytes d64 = PatternDisk();
  std::vector<Bytes> tracks;
  for (unsigned t = 1; t <= 35; ++t)
    tracks.push_back(EncodeTrack(TrackOf(d64, t), t, t == 18 ? Damage{.sector = 1, .dataChecksum = true} : Damage{}));
  tracks[20].clear();                   // track 21: no stream
  tracks[29] = Bytes(7000, 0x55);       // track 30: no sync
  tracks[33] = Bytes(7000, 0xFF);       // track 34: one endless sync
  const g64::Disk disk = g64::DecodeDisk(G64File(tracks));
  EXPECT_EQ(disk.tracks, 35u);
  EXPECT_EQ(disk.error, "track 18 sector 1: data block checksum wrong");
  ASSERT_EQ(disk.status.size(), 683u);
  ASSERT_EQ(disk.bytes.size(), d64.size());
  for (unsigned t = 1; t <= 35; ++t)
    for (unsigned s = 0; s < D64Geometry.SectorsPerTrack(t); ++s) {
      const std::size_t i = D64Geometry.SectorsBefore(t) + s;
      const bool lost = t == 21 || t == 30 || t == 34 || (t == 18 && s == 1);
      EXPECT_EQ(disk.status[i] == SectorStatus::Ok, !lost) << t << "/" << s;
      if (!lost) {
        EXPECT_TRUE(std::equal(d64.begin() + 256 * i, d64.begin() + 256 * (i + 1), disk.bytes.begin() + 256 * i));
      }
    }
  EXPECT_EQ(disk.status[D64Geometry.SectorsBefore(21)], SectorStatus::NoSync);
  EXPECT_EQ(disk.status[D64Geometry.SectorsBefore(30)], SectorStatus::NoSync);
  EXPECT_EQ(g64::ErrorCode(disk.status[D64Geometry.SectorsBefore(18) + 1]), 5);
  EXPECT_EQ(g64::ErrorCode(SectorStatus::Ok), 1);
  EXPECT_EQ(g64::ErrorCode(SectorStatus::NoHeader), 2);

  // Tracks past 35 make a 40- or 42-track layout.
  tracks.resize(40);
  tracks[39] = EncodeTrack(d64.data(), 40);
  EXPECT_EQ(g64::DecodeDisk(G64File(tracks)).tracks, 40u);
  tracks.resize(41);
  tracks[40] = EncodeTrack(d64.data(), 41);
  const g64::Disk d42 = g64::DecodeDisk(G64File(tracks));
  EXPECT_EQ(d42.tracks, 42u);
  EXPECT_EQ(d42.bytes.size(), 205312u);
  EXPECT_EQ(d42.status.back(), SectorStatus::NoSync);  // track 42 has no stream
}

TEST(G64, FilesThatAreNoG64OrPointOutsideThemselves) {
  const Bytes d64 = PatternDisk();
  const Bytes good = G64File({{}, {}, {}, EncodeTrack(TrackOf(d64, 4), 4)});
  const auto changed = [&](std::size_t at, std::uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  const struct {
    const char* what;
    Bytes file;
    const char* error;
  } cases[] = {
      {"empty", {}, "not a G64 image: it is 0 bytes long, shorter than a G64 header (12 bytes)"},
      {"a D64's start", Bytes(d64.begin(), d64.begin() + 4000), "not a G64 image: it does not start with \"GCR-1541\""},
      {"version 1", changed(8, 1), "G64 version 1 is not known (version 0 is)"},
      {"no half-tracks", changed(9, 0), "G64 half-track count 0 is not 1-84"},
      {"too many half-tracks", changed(9, 85), "G64 half-track count 85 is not 1-84"},
      {"tables past the end", Bytes(good.begin(), good.begin() + 300),
       "the G64 header with its track tables (684 bytes) is longer than the file (300 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(g64::DecodeDisk(c.file).error, c.error);
  }

  // A track's offset or length that leads out of the file: that track is
  // lost, named, and nothing is read outside the file.
  g64::Header header;
  ASSERT_EQ(g64::ParseHeader(good, good.size(), header), "");
  EXPECT_EQ(g64::ReadTrack(good, header, 4).FirstError(), "");
  Bytes longer = good;
  Le16(longer, header.TrackOffset(4), 60000);
  EXPECT_EQ(g64::ReadTrack(longer, header, 4).FirstError(),
            "track 4: its stream (offset 684, 60000 bytes) goes past the end of the file (8288 bytes)");
  Bytes away = good;
  Le32(away, 12 + 4 * 6, 0xFFFFFFF0u);
  ASSERT_EQ(g64::ParseHeader(away, away.size(), header), "");
  EXPECT_EQ(g64::ReadTrack(away, header, 4).FirstError(),
            "track 4: its offset 4294967280 lies past the end of the file (8288 bytes)");
  EXPECT_EQ(g64::DecodeDisk(away).error, "track 1 sector 0: no sync mark on its track");
  EXPECT_EQ(g64::CheckStream(4, 0xFFFFFFFFu, 0xFFFF, 0xFFFFFFFFull), 
            "track 4: its stream (offset 4294967295, 65535 bytes) goes past the end of the file (4294967295 bytes)");
  // No track 43 and no track 0.
  EXPECT_EQ(header.TrackOffset(0), 0u);
  EXPECT_EQ(header.TrackOffset(43), 0u);
}

// A G64 read as an image: a sector of the directory that does not decode
// ends the listing with an error naming its track and sector, the entries
// before it listed; a file's broken sector ends the file there, with its
// bytes before it; a file that is no G64 is refused by the reader.
TEST(G64, AnImagesUnreadableSectorIsAnErrorNamingItWithWhatCameBeforeIt) {
  ImageBuilder d64;
  d64.Name("GCR").Id(std::string("G6\xA0" "2A", 5)).Link(1, 18, 4).Link(4, 0, 0xFF);
  d64.Entry(1, 0, 0x82, "FIRST", 2).Entry(1, 1, 0x82, "SECOND", 1).Entry(4, 0, 0x82, "LOST", 1);
  // FIRST: 17/0 then 17/3, whose data block is damaged; SECOND: 17/1.
  std::uint8_t* t17 = d64.Bytes().data() + D64Geometry.SectorOffset(17, 0);
  t17[0] = 17, t17[1] = 3;
  for (int i = 2; i < 512; ++i) t17[i] = static_cast<std::uint8_t>(i);
  t17[256] = 0, t17[257] = 11;
  t17[768] = 0, t17[769] = 5;
  d64.Sector(1)[32 + 3] = 17, d64.Sector(1)[32 + 4] = 1;
  std::vector<Bytes> tracks;
  for (unsigned t = 1; t <= 35; ++t) {
    Damage damage;
    if (t == 18) damage = {.sector = 4, .dataChecksum = true};
    if (t == 17) damage = {.sector = 3, .dataGcr = true};
    tracks.push_back(EncodeTrack(TrackOf(d64.Bytes(), t), t, damage));
  }
  WorkFolder folder;
  WriteFileBytes("damaged.g64", G64File(tracks));

  RecordingSurface surface;
  EXPECT_EQ(Show(surface, "damaged.g64"), "track 18 sector 4: data block checksum wrong");
  EXPECT_EQ(surface.Caption, " \"GCR" + std::string(13, '\xA0') + "\"  G6\xA0" "2A");
  EXPECT_EQ(surface.Label, "          damaged.g64");
  ASSERT_EQ(surface.Lines.size(), 2u);
  EXPECT_EQ(surface.Shown.format, ImageFormat::G64);
  FileBytes file;
  ReadDiskFile("damaged.g64", surface.Shown.entries[0], file);
  EXPECT_EQ(file.broke, ChainBreak::Unreadable);
  EXPECT_EQ(file.Reason(), "track 17 sector 3: bad GCR code in the data block");
  EXPECT_EQ(file.bytes, Bytes(t17 + 2, t17 + 256));
  ReadDiskFile("damaged.g64", surface.Shown.entries[1], file);
  EXPECT_TRUE(file.Whole());
  EXPECT_EQ(file.bytes, Bytes(t17 + 256 + 2, t17 + 256 + 12));

  WriteFileBytes("plain.g64", d64.Bytes());
  EXPECT_EQ(Show(surface, "plain.g64"), "not a G64 image: it does not start with \"GCR-1541\"");
}

TEST(G64, AnyStreamDecodesWithoutReadingPastIt) {
  std::uint32_t x = 99;
  for (int round = 0; round < 200; ++round) {
    Bytes stream(static_cast<std::size_t>(round * 37 % 900));
    for (auto& b : stream) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16 | (round % 3 ? 0 : 0xF0));
    const g64::Track track = g64::DecodeTrack(stream, 1 + round % 42);
    EXPECT_EQ(track.sectors.size(), D64Geometry.SectorsPerTrack(1 + round % 42));
  }
}

}  // namespace
