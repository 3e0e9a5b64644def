// The disk's map: what holds each sector of a disk, the way its format lays
// its tracks out (tracks as rows, each of its sectors a cell: 21 down to 17
// on a 1541, 40 on a 1581), from the BAM's bitmaps, the directory and each
// file's chain of sectors.
//
// The BAM's bitmaps (the 1541's DOS and the 1571 and 1581 user's guides, as
// the public descriptions of their disk formats give them): each track's
// bits follow its free count where the geometry's counts are a track's
// entry of several bytes (a D64: 4 bytes a track at 18/0 from byte 4; a
// D81: 6 bytes a track at 40/1-2 from $10; a D80/D82: 5 bytes a track on
// track 38 from $06); sector n is bit n % 8 of the n / 8-th bitmap byte, 1
// free. Where the counts are a byte a track alone (a D71's second side at
// 18/0 $DD), the bitmaps lie in a sector of their own: kSeparateBitmaps in
// DiskMap.cpp (a D71's at 53/0, 3 bytes a track).
//
// Each entry's chain is followed as the file reader follows it
// (image/DiskFile.h): each sector once at most, ending at a link to a
// sector the image does not have, at the image's end or at a sector that
// cannot be read; a REL file's side sectors are followed by their links
// too and are the file's as well. A 1581's partition (CBM) holds the
// sectors it names, as they lie; one formatted as a sub-directory has its
// own header, BAM and directory, and its files are on the map too (after
// the disk's own, `parent` naming the partition): its sectors that none of
// them holds are free or used by its own BAM.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/Disk.h"
#include "image/DiskFile.h"
#include "image/Geometry.h"

// What holds a sector.
enum class SectorUse : std::uint8_t {
  Free,         // free in the BAM, and no file's
  Bam,          // the header or a sector of the BAM
  Directory,    // a sector of the directory chain
  File,         // one file's, used in the BAM
  Used,         // used in the BAM, but no file's
  CrossLinked,  // claimed by two files, or by a file and the directory or BAM
  MarkedFree,   // a file's sector that the BAM calls free
  Unreadable,   // one the drive cannot read: its error byte says so, its source could not
                // decode it (a G64's), or it lies past the image's end
};
inline constexpr unsigned kSectorUses = 8;

// The lister's names of the uses, by SectorUse: "free", "bam",
// "directory", "file", "used", "cross_linked", "marked_free", "unreadable".
const char* SectorUseName(SectorUse use);

// The owner of a cell that is no file's: the directory and BAM, or nobody.
inline constexpr std::int16_t kNoOwner = -1, kDirectoryOwner = -2;

struct MapCell {
  SectorUse use = SectorUse::Free;
  // Who holds it: a file (an index into DiskMap::files), kDirectoryOwner
  // or kNoOwner; a cross-linked sector's second claimant in `other` (the
  // first two are kept when more claim it).
  std::int16_t owner = kNoOwner;
  std::int16_t other = kNoOwner;
};

// One entry of the directory on the map, with its chain of sectors.
struct MapFile {
  DiskEntry entry;
  // The partition whose sub-directory lists it (an index into
  // DiskMap::files), or kNoOwner for an entry of the disk's own directory.
  std::int16_t parent = kNoOwner;
  std::vector<TrackSector> chain;        // the data sectors, in the chain's order
  std::vector<TrackSector> sideSectors;  // a REL file's side sectors, in their chain's order
  ChainBreak broke = ChainBreak::None;   // where and why its chain broke (as the file reader says it)
  TrackSector brokeAt;
  std::string unreadable;                // when Unreadable: why, "track 17 sector 3: data block checksum wrong"
  std::array<unsigned, kSectorUses> counts{};  // of its own cells (data and side sectors) by use
};

// Why a file's chain broke, in the file reader's words ("the chain breaks
// at track 17 sector 3: ..."); empty when it did not.
std::string ChainBreakText(const MapFile& file);

struct DiskMap {
  const DiskGeometry* geometry = &D64Geometry;
  unsigned tracks = 0;               // the rows: the image's tracks
  std::vector<MapCell> cells;        // every sector of the rows, track after track
  std::vector<MapFile> files;        // the disk's entries in its directory's order, then its sub-directories'
                                     // (each sub-directory's after the entries before it)
  std::array<unsigned, kSectorUses> counts{};  // of the cells by use
  std::bitset<MaxDiskTracks + 1> bamTracks;    // the tracks the BAM's bitmaps hold (by number)

  unsigned SectorsOn(unsigned track) const { return geometry->SectorsPerTrack(track); }
  const MapCell& At(unsigned track, unsigned sector) const {
    return cells[geometry->SectorsBefore(track) + sector];
  }
};

// The map of a disk read from an image whose bytes (as many as it holds)
// are `image`, by the disk's geometry. An image of whole tracks with one
// error byte a sector after them marks the sectors whose byte names an
// error unreadable; their bytes are still followed, as the file reader
// reads them. `unreadable` holds, for each sector in the order of the
// image's sectors, why its source could not read it (a G64's sector its
// bit stream does not give whole), empty for one it could: a chain ends
// at such a sector. The sub-directories of a 1581's partitions are read
// from the bytes. Needs no read beyond the bytes given; any bytes make a
// map.
void BuildDiskMap(std::span<const std::uint8_t> image, const Disk& disk, DiskMap& map,
                  std::span<const std::string> unreadable = {});

// Reads the image at `path` as its format (image/ImageFile.h; a G64's
// sectors decoded, each that cannot be, unreadable), its disk and its
// map. Raises EInOutError as ReadDisk does, and for an image that is no
// disk (a tape, a PC file); a directory that is cut short maps what was
// read of it, and then raises.
void ReadDiskMap(const std::string& path, Disk& disk, DiskMap& map);
// The same for an image already open as its format.
class ImageFile;
void ReadDiskMap(ImageFile& image, Disk& disk, DiskMap& map);
