// The files of a D64 image: the directory's entries in the order the viewer
// lists them, and a file's bytes as the 1541 reads them, following its
// chain of sectors with positioned reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/DirText.h"

class InFile;

// The file types of an entry's type byte (its low three bits).
enum class FileKind : std::uint8_t { Del, Seq, Prg, Usr, Rel, Other };
FileKind KindOf(const DirEntry& entry);

// An entry's REL record length (byte 23), 0 for other types.
inline std::uint8_t RecordLength(const DirEntry& entry) { return entry.Bytes[23]; }

// Where a file's chain broke.
enum class ChainBreak : std::uint8_t {
  None,        // read whole
  Loop,        // it links back to a sector it has read
  NoSector,    // it links to a track or sector the image does not have
  ImageEnds,   // the image ends before or inside the sector
};

struct FileBytes {
  std::vector<std::uint8_t> bytes;  // what was read, also when the chain broke
  ChainBreak broke = ChainBreak::None;
  std::uint8_t track = 0, sector = 0;  // the sector the chain broke at
  std::uint16_t sectors = 0;           // sectors read

  bool Whole() const { return broke == ChainBreak::None; }
  // Why the chain broke, in words: "the chain comes back to track 17
  // sector 3", "the file starts at track 0 sector 0, which the image does
  // not have", ...; empty when the file was read whole.
  std::string Reason() const;
};

// Reads the file of an entry: the chain from the entry's first track and
// sector, one positioned read a sector, each sector read once at most. A
// DEL entry whose first track is 0 has no chain and is empty. The image's
// size is asked for only when the chain leads past track 35.
void ReadFile(InFile& image, const DirEntry& entry, FileBytes& file);
// The same from the image at `path`, opened for this read alone (open
// failures raise EInOutError, as for ShowImage).
void ReadFile(const std::string& path, const DirEntry& entry, FileBytes& file);
// The same for a chain from any track and sector.
void ReadChain(InFile& image, std::uint8_t track, std::uint8_t sector, FileBytes& file);

// The used entries of the directory in the order the viewer lists them: the
// chain from track 18 sector 1, each link's sector on track 18, until the
// link 0/255 or a sector read before. Returns false when the image ended
// inside the directory; `entries` then holds the entries read whole.
bool ReadDirectory(InFile& image, std::vector<DirEntry>& entries);
