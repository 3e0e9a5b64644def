// A D64 image's disk as the 1541's DOS keeps it on track 18, read-only: the
// header, the block availability map (BAM) and the directory. Track 18
// sector 0 holds the BAM and the header, sectors 1-18 the directory chain
// (the 1541's DOS, as the public descriptions of its disk format give it;
// the layout of an entry is that of DirEntry, image/DirText.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "image/DirText.h"
#include "image/Geometry.h"

// The header of track 18 sector 0.
struct DiskHeader {
  std::array<std::uint8_t, 16> name{};  // bytes 0x90-0x9F, as stored (0xA0 fill included)
  std::array<std::uint8_t, 5> id{};     // bytes 0xA2-0xA6: two ID bytes, 0xA0, two DOS type bytes ("2A")

  std::string_view Name() const { return {reinterpret_cast<const char*>(name.data()), name.size()}; }
  std::string_view Id() const { return {reinterpret_cast<const char*>(id.data()), id.size()}; }
  std::string_view DiskIdBytes() const { return Id().substr(0, 2); }
  std::string_view DosType() const { return Id().substr(3, 2); }
};

// One used directory entry, with where it stands in the directory.
struct DiskEntry {
  DirEntry bytes;             // the 32 bytes as stored (its link bytes 0-1 only mean something in slot 0)
  std::uint8_t dirSector = 0; // the directory sector (of track 18) that holds it
  std::uint8_t slot = 0;      // its place there, 0-7

  // The type byte: bits 0-2 the kind (del, seq, prg, usr, rel), bit 6
  // locked, bit 7 closed (a file never closed has it clear).
  std::uint8_t Type() const { return bytes.FileType(); }
  unsigned Kind() const { return Type() & 0x07u; }
  bool Locked() const { return (Type() & 0x40) != 0; }
  bool Closed() const { return (Type() & 0x80) != 0; }
  // The first sector of the file's data.
  std::uint8_t FirstTrack() const { return bytes.Bytes[3]; }
  std::uint8_t FirstSector() const { return bytes.Bytes[4]; }
  // The 16 name bytes, as stored (0xA0 fill included).
  std::string_view Name() const { return bytes.Name(); }
  std::uint16_t Blocks() const { return bytes.Blocks(); }
  // A REL file's first side sector and record length (0 for other files).
  std::uint8_t SideTrack() const { return bytes.Bytes[21]; }
  std::uint8_t SideSector() const { return bytes.Bytes[22]; }
  std::uint8_t RecordLength() const { return bytes.Bytes[23]; }
};

// How the walk of the directory chain ended.
enum class DirectoryEnd : std::uint8_t {
  EndOfChain,  // at the link 0/255
  Loop,        // at a link back to a sector already read (a damaged chain)
  Cut,         // at a sector the file ends in or before (a read error follows)
};

struct Disk {
  DiskHeader header;
  // The BAM's free blocks of tracks 1-35 (trackFree[0] is track 1), as
  // stored: the count byte of each track's four BAM bytes.
  std::array<std::uint8_t, 35> trackFree{};
  // The used entries (type byte not 0), in chain order.
  std::vector<DiskEntry> entries;
  // The directory sectors read, in chain order (starting at sector 1).
  std::vector<std::uint8_t> chain;
  DirectoryEnd end = DirectoryEnd::EndOfChain;

  // The free blocks as the 1541's DOS counts them for "BLOCKS FREE.": the
  // counts of tracks 1-35 but for the directory's track 18. A 40- or
  // 42-track image's further tracks are not counted, as by the 1541.
  unsigned BlocksFree() const {
    unsigned sum = 0;
    for (unsigned t = 1; t <= trackFree.size(); ++t)
      if (t != d64::DirectoryTrack) sum += trackFree[t - 1];
    return sum;
  }
};
