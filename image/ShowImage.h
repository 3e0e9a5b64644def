// The image directory reader: opens a D64 image and puts its header and
// directory on a ViewerSurface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/DirText.h"
#include "image/ViewerSurface.h"

// Track 18, where the header and the directory live, is at the same offset in
// every D64 variant (35/40/42 tracks, with or without error bytes).
inline constexpr std::uint32_t Track18Offset = 17 * 21 * 256;   // 91392
inline constexpr std::uint32_t DiskNameOffset = Track18Offset + 0x90;
inline constexpr std::uint32_t DiskIdOffset = Track18Offset + 0xA2;
inline constexpr std::uint32_t FirstDirSectorOffset = Track18Offset + 256;
inline constexpr std::uint32_t SectorSize = 256;
inline constexpr std::uint8_t LastSectorLink = 0xFF;  // with link track 0

// The label text of the image shown last; emptied when a show starts.
extern std::string DisplayName;

// The bytes behind the texts the reader has put on a surface, for a surface
// that needs more than the texts (the lister's JSON): the disk name and ID
// behind the caption set last, and the entry behind the line appended last.
// Valid from the surface call that brings the text until the next show.
std::string_view LastDiskName();
std::string_view LastDiskId();
const DirEntry& LastListedEntry();

// Appends the line of one entry to the surface's list.
void AddEntryLine(ViewerSurface& surface, const DirEntry& entry);

// Shows the image at path (absolute, or relative to the current directory;
// the name is taken exactly, trailing dots and spaces included). An empty
// path does nothing. Read failures raise EInOutError; what was shown before
// the failure stays.
void ShowImage(ViewerSurface& surface, const std::string& path);
// The same with the label made from another text than the path (the command
// line's, which ends in the space its joining added).
void ShowImage(ViewerSurface& surface, const std::string& path, const std::string& labelFrom);
