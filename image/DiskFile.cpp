#include "image/DiskFile.h"

#include <algorithm>
#include <bitset>

#include "image/Geometry.h"
#include "image/ShowImage.h"
#include "rtl/FileIO.h"

FileKind KindOf(const DirEntry& entry) {
  const unsigned type = entry.FileType() & 7;
  return type <= 4 ? static_cast<FileKind>(type) : FileKind::Other;
}

std::string FileBytes::Reason() const {
  const std::string where = "track " + std::to_string(track) + " sector " + std::to_string(sector);
  switch (broke) {
    case ChainBreak::None: return {};
    case ChainBreak::Loop: return "the chain comes back to " + where;
    case ChainBreak::NoSector:
      return (sectors == 0 ? "the file starts at " : "the chain links to ") + where + ", which the image does not have";
    case ChainBreak::ImageEnds: return "the image ends in " + where;
  }
  return {};
}

namespace {
constexpr std::uint32_t kMaxSectors = d64::SectorsBefore(d64::MaxTrack + 1);
constexpr std::size_t kDataBytes = d64::SectorBytes - 2;

// How many data bytes of a sector count. A sector with a next one gives all
// 254. In the last one (link track 0) the second byte is the place of the
// file's last byte, so bytes 2 to that place count. The 1541's DOS reads
// it so (its GETBYT and RDBYT routines, as the commented listings of the
// drive's ROM and "Inside Commodore DOS" describe them): the byte pointer
// starts at 2 and the file ends when the pointer reaches that place or
// wraps past 255. With 1 the place is never reached: the pointer wraps and
// the drive sends bytes 2-255 as the last ones. With 0 the drive takes the
// sector for one that goes on: after its 254 bytes it continues with the
// buffer it read before and never sends an end. Both give the 254 bytes
// here, and the file ends with them.
std::size_t CountedBytes(std::uint8_t linkTrack, std::uint8_t linkSector) {
  if (linkTrack != 0 || linkSector < 2) return kDataBytes;
  return linkSector - 1u;
}
}  // namespace

void ReadChain(InFile& image, std::uint8_t track, std::uint8_t sector, FileBytes& file) {
  file.bytes.clear();
  file.broke = ChainBreak::None;
  file.sectors = 0;
  // Every image has the 35 tracks of a disk, though one cut short ends
  // inside them (its reads come back short); the tracks beyond are there
  // when the image's size holds them whole. An image's error bytes, after
  // its last sector, are no sectors.
  unsigned tracks = 35;
  bool sized = false;
  std::bitset<kMaxSectors> read;
  std::uint8_t sectorBytes[d64::SectorBytes];
  for (;;) {
    file.track = track;
    file.sector = sector;
    if (track > tracks && !sized) {
      tracks = std::max(tracks, d64::TracksInImage(image.Size()));
      sized = true;
    }
    if (!d64::IsSector(tracks, track, sector)) {
      file.broke = ChainBreak::NoSector;
      return;
    }
    const std::uint32_t index = d64::SectorsBefore(track) + sector;
    if (read.test(index)) {
      file.broke = ChainBreak::Loop;
      return;
    }
    read.set(index);
    const std::size_t got = image.ReadAt(d64::SectorOffset(track, sector), sectorBytes, sizeof sectorBytes);
    if (got < d64::SectorBytes) {
      // What arrived of the sector's data counts as read.
      if (got > 2) file.bytes.insert(file.bytes.end(), sectorBytes + 2, sectorBytes + got);
      file.broke = ChainBreak::ImageEnds;
      return;
    }
    ++file.sectors;
    const std::uint8_t nextTrack = sectorBytes[0], nextSector = sectorBytes[1];
    file.bytes.insert(file.bytes.end(), sectorBytes + 2, sectorBytes + 2 + CountedBytes(nextTrack, nextSector));
    if (nextTrack == 0) return;
    track = nextTrack;
    sector = nextSector;
  }
}

void ReadFile(InFile& image, const DirEntry& entry, FileBytes& file) {
  const std::uint8_t track = entry.Bytes[3], sector = entry.Bytes[4];
  if (KindOf(entry) == FileKind::Del && track == 0) {
    file.bytes.clear();
    file.broke = ChainBreak::None;
    file.sectors = 0;
    file.track = file.sector = 0;
    return;
  }
  ReadChain(image, track, sector, file);
}

void ReadFile(const std::string& path, const DirEntry& entry, FileBytes& file) {
  InFile image(path);
  ReadFile(image, entry, file);
}

bool ReadDirectory(InFile& image, std::vector<DirEntry>& entries) {
  entries.clear();
  // The walk the viewer's reader makes (ShowImage): sector 1 first; a link
  // names the next sector of track 18 by its sector byte alone; 0/255 ends
  // the chain, and so does a sector already read.
  std::bitset<256> visited;
  visited.set(1);
  std::uint8_t sector = 1;
  std::uint8_t bytes[SectorSize];
  for (;;) {
    const std::size_t got = image.ReadAt(Track18Offset + SectorSize * std::uint32_t{sector}, bytes, sizeof bytes);
    const std::size_t whole = got / sizeof(DirEntry::Bytes);
    for (std::size_t i = 0; i < whole; ++i) {
      DirEntry entry;
      std::copy_n(bytes + i * sizeof(DirEntry::Bytes), sizeof(DirEntry::Bytes), entry.Bytes.begin());
      if (entry.FileType() != 0) entries.push_back(entry);
    }
    if (got < sizeof bytes) return false;
    const std::uint8_t linkTrack = bytes[0], linkSector = bytes[1];
    if (linkTrack == 0 && linkSector == LastSectorLink) return true;
    if (visited.test(linkSector)) return true;
    visited.set(linkSector);
    sector = linkSector;
  }
}
