// How the bytes of a D64 directory become the texts the viewer shows.
// Texts are byte strings: every byte read from an image enters them unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/DirEntry.h"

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
// Without an ID (a tape, a PC file): space and the quoted name alone.
std::string CaptionText(std::string_view diskName, std::string_view diskId);

// The file name of a path (UTF-8) with `extension` (the format's own, in
// small letters) in place of its own, centred by leading spaces.
std::string MakeDisplayName(std::string_view path, std::string_view extension = ".d64");
// The label of a member of an archive: the archive's file name, ": " and
// the member's name as the archive gives it (folders and all), whose
// extension, where it is an image's (FormatExtension), becomes `extension`;
// centred as MakeDisplayName centres. "pack.zip: GAME.d64".
std::string MakeMemberDisplayName(std::string_view archiveName, std::string_view member, std::string_view extension);
