// How the bytes of a D64 directory become the texts the viewer shows.
// Texts are byte strings: every byte read from an image enters them unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One 32-byte directory entry exactly as stored in the image.
struct DirEntry {
  std::array<std::uint8_t, 32> Bytes{};

  std::uint8_t LinkTrack() const { return Bytes[0]; }
  std::uint8_t LinkSector() const { return Bytes[1]; }
  std::uint8_t FileType() const { return Bytes[2]; }
  std::string_view Name() const { return {reinterpret_cast<const char*>(Bytes.data()) + 5, 16}; }
  std::uint16_t Blocks() const { return static_cast<std::uint16_t>(Bytes[30] | Bytes[31] << 8); }
};

extern const char* const FileTypeNames[5];  // "del", "seq", "prg", "usr", "rel"
extern const char* const LockMarks[2];      // "<" locked, " " closed
inline constexpr const char* UnknownTypeName = "???";
inline constexpr const char* UnclosedMark = "*";

// Puts spaces in front of the text until it is width long; never shortens it.
void PadLeft(std::string& text, std::uint8_t width);

// The list line of an entry: size, quoted name, type and mark.
std::string EntryLine(const DirEntry& entry);
// The same line, written over `line` (whose buffer is reused).
void FormatEntryLine(const DirEntry& entry, std::string& line);
// The same line, written to `out`, which has room for the longest line
// (EntryLineMax bytes); gives its length. The name's 16 bytes end EntryLineNameEnd bytes before the end.
inline constexpr std::size_t EntryLineMax = 31, EntryLineNameEnd = 7;
std::size_t FormatEntryLine(const DirEntry& entry, char* out);

// The window caption for a disk: space, quoted 16-byte name, two spaces, 5-byte ID.
std::string CaptionText(std::string_view diskName, std::string_view diskId);

// The file name of a path (UTF-8) with ".d64" as extension, centred by
// leading spaces.
std::string MakeDisplayName(std::string_view path);
