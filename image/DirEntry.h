// One directory entry of a Commodore disk: 32 bytes, the same in every disk
// format of the Commodore drives (the 1541's DOS, as the public descriptions
// of its disk format give it; the 1571 and 1581 user's guides describe the
// same entry):
//   0-1    the link to the next directory sector (meaningful in slot 0 only)
//   2      the type: bits 0-2 the kind, bit 6 locked, bit 7 closed
//   3-4    the first track and sector of the file's data
//   5-20   the name, 16 bytes, filled with 0xA0
//   21-22  a REL file's first side sector
//   23     a REL file's record length
//   30-31  the size in blocks, low byte first
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The kinds of the type byte's bits 0-2; 5 is a partition (CBM) on a disk
// that has them (a 1581's), and 5-7 name no kind elsewhere (Other).
enum class FileKind : std::uint8_t { Del, Seq, Prg, Usr, Rel, Cbm, Other };

// The kinds' names as the window and the lister write them, by FileKind:
// "del", "seq", "prg", "usr", "rel", "cbm", and "???" for Other. Always
// three letters.
inline constexpr const char* TypeNames[] = {"del", "seq", "prg", "usr", "rel", "cbm", "???"};
constexpr const char* TypeName(FileKind kind) { return TypeNames[static_cast<unsigned>(kind)]; }

// One 32-byte directory entry exactly as stored in the image, and whether
// the disk it was read from takes type 5 for a partition.
struct DirEntry {
  std::array<std::uint8_t, 32> Bytes{};
  bool cbmPartitions = false;  // set by the reader for a 1581's disk

  std::uint8_t LinkTrack() const { return Bytes[0]; }
  std::uint8_t LinkSector() const { return Bytes[1]; }
  // The type byte as stored; 0 marks a slot without a file.
  std::uint8_t Type() const { return Bytes[2]; }
  FileKind Kind() const {
    const unsigned kind = Type() & 0x07u;
    if (kind == 5 && cbmPartitions) return FileKind::Cbm;
    return kind <= 4 ? static_cast<FileKind>(kind) : FileKind::Other;
  }
  // The type byte, 0x100 added where the disk takes type 5 for a partition:
  // all that the type's text follows from (below TypeKeys).
  unsigned TypeKey() const { return Type() | (cbmPartitions ? 0x100u : 0u); }
  static constexpr unsigned TypeKeys = 0x200;
  bool Locked() const { return (Type() & 0x40) != 0; }
  bool Closed() const { return (Type() & 0x80) != 0; }  // a file never closed has it clear
  // The first sector of the file's data.
  std::uint8_t FirstTrack() const { return Bytes[3]; }
  std::uint8_t FirstSector() const { return Bytes[4]; }
  // The 16 name bytes, as stored (0xA0 fill included).
  std::string_view Name() const { return {reinterpret_cast<const char*>(Bytes.data()) + 5, 16}; }
  // A REL file's first side sector and record length (0 for other files).
  std::uint8_t SideTrack() const { return Bytes[21]; }
  std::uint8_t SideSector() const { return Bytes[22]; }
  std::uint8_t RecordLength() const { return Bytes[23]; }
  std::uint16_t Blocks() const { return static_cast<std::uint16_t>(Bytes[30] | Bytes[31] << 8); }
};
