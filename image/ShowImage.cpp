#include "image/ShowImage.h"

#include <algorithm>
#include <bitset>

#include "rtl/FileIO.h"

std::string DisplayName;

// The rest of the reader's state, kept between calls and changed by no other
// file (a surface may look at its bytes through the functions below): the
// header of the image read last, the entry read last, and the link of the
// directory sector read last. LinkTrack and LinkSector are those two
// bytes as copied from the sector's first entry, where DirEntry's member
// functions of the same names read them.
namespace {
char DiskName[16];
char DiskId[5];
DirEntry LastEntry;
std::uint8_t LinkTrack;
std::uint8_t LinkSector;
}  // namespace

std::string_view LastDiskName() { return {DiskName, sizeof DiskName}; }
std::string_view LastDiskId() { return {DiskId, sizeof DiskId}; }
const DirEntry& LastListedEntry() { return LastEntry; }

void AddEntryLine(ViewerSurface& surface, const DirEntry& entry) {
  static std::string line;  // one buffer for every line: the GUI thread is the only caller
  FormatEntryLine(entry, line);
  surface.AppendLine(line);
}

namespace {
constexpr std::size_t EntriesPerSector = SectorSize / sizeof(DirEntry::Bytes);

// Reads the directory sector at the file position and lists its used
// entries. A sector cut short by the end of the file lists the entries that
// arrived whole, then fails as reading them one by one would.
void ListSector(ViewerSurface& surface, InFile& file) {
  std::uint8_t sector[SectorSize];
  const std::size_t got = file.ReadSome(sector, sizeof sector);
  const std::size_t whole = got / sizeof(DirEntry::Bytes);
  for (std::size_t i = 0; i < whole; ++i) {
    std::copy_n(sector + i * sizeof(DirEntry::Bytes), sizeof(DirEntry::Bytes), LastEntry.Bytes.begin());
    if (i == 0) {
      // The reader's variables on the left, the entry's bytes 0 and 1 on the right.
      ::LinkTrack = LastEntry.LinkTrack();
      ::LinkSector = LastEntry.LinkSector();
    }
    if (LastEntry.FileType() != 0) AddEntryLine(surface, LastEntry);
  }
  if (whole < EntriesPerSector) throw EInOutError(ioReadBeyondEnd);
}
}  // namespace

void ShowImage(ViewerSurface& surface, const std::string& path) { ShowImage(surface, path, path); }

void ShowImage(ViewerSurface& surface, const std::string& path, const std::string& labelFrom) {
  if (path.empty()) return;
  DisplayName.clear();

  InFile file(path);
  file.Seek(DiskNameOffset);
  file.ReadExact(DiskName, sizeof DiskName);
  file.Seek(DiskIdOffset);
  file.ReadExact(DiskId, sizeof DiskId);

  surface.ClearLines();
  surface.SetCaption(CaptionText({DiskName, sizeof DiskName}, {DiskId, sizeof DiskId}));
  file.Seek(FirstDirSectorOffset);
  DisplayName = MakeDisplayName(labelFrom);
  surface.SetLabel(DisplayName);

  // The chain ends at the link 0/255. Only the sector number finds the next
  // sector (always on track 18); a link back to a sector already read would
  // loop for ever, so the walk ends there too, keeping what it listed.
  std::bitset<256> visited;
  visited.set(1);
  // The file moves on only when there is a next sector to read: one system
  // call fewer per image.
  for (;;) {
    ListSector(surface, file);
    if (LinkTrack == 0 && LinkSector == LastSectorLink) break;
    if (visited.test(LinkSector)) break;
    visited.set(LinkSector);
    file.Seek(Track18Offset + SectorSize * LinkSector);
  }
}
