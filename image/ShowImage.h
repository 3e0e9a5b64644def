// The image directory reader: opens a D64 image, reads its disk (image/Disk.h)
// and puts its header and directory on a ViewerSurface.
#pragma once

#include <cstdint>
#include <string>

#include "image/DirText.h"
#include "image/Disk.h"
#include "image/ViewerSurface.h"

class InFile;

// Track 18, where the header and the directory live, is at the same offset in
// every D64 variant (35/40/42 tracks, with or without error bytes).
inline constexpr std::uint32_t Track18Offset = 17 * 21 * 256;   // 91392
inline constexpr std::uint32_t DiskNameOffset = Track18Offset + 0x90;
inline constexpr std::uint32_t DiskIdOffset = Track18Offset + 0xA2;
inline constexpr std::uint32_t FirstDirSectorOffset = Track18Offset + 256;
inline constexpr std::uint32_t SectorSize = 256;
inline constexpr std::uint8_t LastSectorLink = 0xFF;  // with link track 0
static_assert(Track18Offset == d64::SectorOffset(d64::DirectoryTrack, 0));

// The label text of the image shown last; emptied when a show starts.
extern std::string DisplayName;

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

// Reads the disk of the image at path by the same rules, without showing
// it: on a failure, `disk` holds what was read before it, and the error is
// raised. Its chain is empty when the failure came before the directory
// (at the open or in the header), just as a surface would have had no
// caption.
void ReadDisk(const std::string& path, Disk& disk);
// The same from a file already open; the disk's buffers are kept for the
// next one.
void ReadDisk(InFile& file, Disk& disk);
