// A disk as the drive's DOS keeps it, read-only: the header, the free
// blocks of the block availability map (BAM) and the directory. Where they
// lie is the format's geometry (image/Geometry.h; on a D64 all on track
// 18: sector 0 the header and the BAM, sectors 1-18 the directory chain);
// the layout of an entry is that of DirEntry (image/DirEntry.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "image/DirEntry.h"
#include "image/Geometry.h"
#include "image/ImageFormat.h"

// The disk's name and ID, from the header sector; a tape's name, or the
// name of the one file of a PC file, without an ID.
struct DiskHeader {
  // As stored (0xA0 fill included): on a disk 16 bytes, on a D64 bytes
  // 0x90-0x9F; a tape's name is 24 bytes.
  std::array<std::uint8_t, 24> name{};
  std::array<std::uint8_t, 5> id{};     // two ID bytes, 0xA0, two DOS type bytes ("2A"); on a D64 bytes 0xA2-0xA6
  std::uint8_t nameSize = 16;           // the bytes of `name` that are the name
  std::uint8_t idSize = 5;              // 5 on a disk, 0 on an image without an ID

  std::string_view Name() const { return {reinterpret_cast<const char*>(name.data()), nameSize}; }
  std::string_view Id() const { return {reinterpret_cast<const char*>(id.data()), idSize}; }
  std::string_view DiskIdBytes() const { return Id().substr(0, 2); }
  std::string_view DosType() const { return Id().substr(3, 2); }
};

// One used directory entry, with where it stands in the directory.
struct DiskEntry : DirEntry {
  std::uint8_t dirTrack = 0;   // the directory sector that holds it
  std::uint8_t dirSector = 0;
  std::uint16_t slot = 0;      // its place there, 0-7; on a tape its slot in the tape's directory

  DiskEntry() = default;
  // An entry of no known place (a test's, say): `{dirEntry}` makes one, as
  // it did of the aggregate this was.
  DiskEntry(const DirEntry& entry) : DirEntry(entry) {}
  // The entry whose 32 bytes are at `bytes`, in slot `place` of the
  // directory sector `at`. Made whole in one go, with no field stored
  // twice: the reader makes one for every entry of every image it lists
  // (zeroed first and filled in field by field, it took twice the stores).
  DiskEntry(const std::uint8_t* bytes, bool partitions, TrackSector at, std::uint16_t place)
      : DirEntry{Copied(bytes), partitions}, dirTrack(at.track), dirSector(at.sector), slot(place) {}

 private:
  static std::array<std::uint8_t, 32> Copied(const std::uint8_t* bytes) {
    std::array<std::uint8_t, 32> copy;
    std::memcpy(copy.data(), bytes, copy.size());
    return copy;
  }
};

// How the walk of the directory chain ended.
enum class DirectoryEnd : std::uint8_t {
  EndOfChain,  // at the link that ends it
  Loop,        // at a link back to a sector already read (a damaged chain)
  NoSector,    // at a link to a sector the disk does not have (a damaged chain)
  Cut,         // at a sector the file ends in or before (a read error follows)
};

struct Disk {
  ImageFormat format = ImageFormat::D64;
  // The geometry it was read by; for a tape or a PC file NoDiskGeometry.
  const DiskGeometry* geometry = &D64Geometry;
  DiskHeader header;
  // Whether the header was read (a caption can be shown); an image that
  // fails before its header leaves it false.
  bool headerRead = false;
  // The BAM's free blocks of each track (trackFree[0] is track 1), as
  // stored, for the tracks the BAM counts (on a D64 tracks 1-35).
  std::array<std::uint8_t, MaxDiskTracks> trackFree{};
  // The used entries (type byte not 0), in chain order.
  std::vector<DiskEntry> entries;
  // The directory sectors read, in chain order (from the geometry's first).
  std::vector<TrackSector> chain;
  DirectoryEnd end = DirectoryEnd::EndOfChain;

  // Empties the disk before an image of `f` is read into it: nothing read
  // yet, should the image not open (the rest is set as it is read).
  void Clear(ImageFormat f) {
    format = f;
    headerRead = false;
    entries.clear();
    chain.clear();
  }
  // Starts a disk read by `g`: nothing read of it yet, every field at its
  // start.
  void Start(ImageFormat f, const DiskGeometry& g) {
    Clear(f);
    geometry = &g;
    header = DiskHeader{};
    trackFree = {};
    end = DirectoryEnd::EndOfChain;
  }

  // The free blocks as the DOS counts them for "BLOCKS FREE.": the counts
  // of the tracks the BAM holds but those the geometry leaves out (on a
  // D64 tracks 1-35 but the directory's track 18).
  unsigned BlocksFree() const {
    unsigned sum = 0;
    for (unsigned t = 1; t <= geometry->BamTracks(); ++t)
      if (geometry->Counted(t)) sum += trackFree[t - 1];
    return sum;
  }
};
