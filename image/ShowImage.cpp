#include "image/ShowImage.h"

#include <algorithm>
#include <bitset>

#include "rtl/FileIO.h"

std::string DisplayName;

void AddEntryLine(ViewerSurface& surface, const DirEntry& entry) {
  static std::string line;  // one buffer for every line: the GUI thread is the only caller
  FormatEntryLine(entry, line);
  surface.AppendLine(line);
}

namespace {
constexpr std::size_t EntryBytes = sizeof(DirEntry::Bytes);
constexpr std::size_t EntriesPerSector = SectorSize / EntryBytes;
constexpr std::size_t Track18Sectors = d64::SectorsPerTrack(d64::DirectoryTrack);
constexpr std::size_t HeaderEnd = 0xA2 + 5;  // the last byte of the ID, plus one
static_assert(DiskNameOffset + 16 <= DiskIdOffset && DiskIdOffset + 5 == Track18Offset + HeaderEnd);

// The bytes of track 18 the image holds, read in one positioned read where
// the file is long enough, and any further sector a damaged chain links to
// (a link names sectors 0-255; those past 18 lie on the tracks after 18,
// where the 1541 would never look, but the viewer reads by sector number).
class Track18 {
 public:
  explicit Track18(InFile& file) : file_(file) {
    try {
      got_ = file.ReadAt(Track18Offset, track_, sizeof track_);
    } catch (const EInOutError&) {
      // A read error somewhere on the track (a bad block of the medium):
      // each part is read by itself then, so that the failure comes where
      // reading that part alone brings it, after what lies before it.
      piecewise_ = true;
      got_ = file.ReadAt(Track18Offset, track_, HeaderEnd);
    }
  }

  // The bytes of sector s that the file holds (up to 256), at `at`.
  std::size_t Sector(unsigned s, const std::uint8_t*& at) {
    if (piecewise_) {
      std::uint8_t* into = s < Track18Sectors ? track_ + SectorSize * s : other_;
      at = into;
      return file_.ReadAt(Track18Offset + SectorSize * s, into, SectorSize);
    }
    if (s < Track18Sectors) {
      at = track_ + SectorSize * s;
      const std::size_t from = SectorSize * s;
      return got_ > from ? std::min<std::size_t>(got_ - from, SectorSize) : 0;
    }
    at = other_;
    if (got_ < sizeof track_) return 0;  // the file ends inside track 18
    return file_.ReadAt(Track18Offset + SectorSize * s, other_, sizeof other_);
  }
  std::size_t Got() const { return got_; }
  const std::uint8_t* Bytes() const { return track_; }

 private:
  InFile& file_;
  std::uint8_t track_[Track18Sectors * SectorSize];
  std::uint8_t other_[SectorSize];
  std::size_t got_ = 0;
  bool piecewise_ = false;
};

// The header and the BAM from sector 0; a file that ends before the header's
// last byte fails as reading the header would.
void ReadHeader(const Track18& track, Disk& disk) {
  if (track.Got() < HeaderEnd) throw EInOutError(ioReadBeyondEnd);
  const std::uint8_t* sector0 = track.Bytes();
  std::copy_n(sector0 + 0x90, disk.header.name.size(), disk.header.name.begin());
  std::copy_n(sector0 + 0xA2, disk.header.id.size(), disk.header.id.begin());
  // Four BAM bytes a track from byte 4: the free count, then the bitmap.
  for (std::size_t t = 0; t < disk.trackFree.size(); ++t) disk.trackFree[t] = sector0[4 + 4 * t];
}

// Walks the directory chain from sector 1, handing each used entry to
// `listed` as it is read. The chain ends at the link 0/255. Only the sector
// number finds the next sector (always on track 18); a link back to a sector
// already read would loop for ever, so the walk ends there too, keeping what
// it listed. A sector cut short by the end of the file lists the entries
// that arrived whole, then fails as reading them one by one would.
template <class Listed>
void WalkDirectory(Track18& track, Disk& disk, Listed listed) {
  // Room for a full directory at once: no copying as the list grows.
  disk.entries.reserve(EntriesPerSector * (Track18Sectors - 1));
  disk.chain.reserve(Track18Sectors - 1);
  std::bitset<256> visited;
  unsigned s = 1;
  visited.set(s);
  for (;;) {
    disk.chain.push_back(static_cast<std::uint8_t>(s));
    const std::uint8_t* sector = nullptr;
    const std::size_t whole = track.Sector(s, sector) / EntryBytes;
    for (std::size_t i = 0; i < whole; ++i) {
      const std::uint8_t* bytes = sector + i * EntryBytes;
      if (bytes[2] == 0) continue;
      DiskEntry& entry = disk.entries.emplace_back();
      std::copy_n(bytes, EntryBytes, entry.bytes.Bytes.begin());
      entry.dirSector = static_cast<std::uint8_t>(s);
      entry.slot = static_cast<std::uint8_t>(i);
      listed(entry);
    }
    if (whole < EntriesPerSector) {
      disk.end = DirectoryEnd::Cut;
      throw EInOutError(ioReadBeyondEnd);
    }
    const std::uint8_t linkTrack = sector[0], linkSector = sector[1];
    if (linkTrack == 0 && linkSector == LastSectorLink) {
      disk.end = DirectoryEnd::EndOfChain;
      return;
    }
    if (visited.test(linkSector)) {
      disk.end = DirectoryEnd::Loop;
      return;
    }
    visited.set(linkSector);
    s = linkSector;
  }
}
}  // namespace

void ShowImage(ViewerSurface& surface, const std::string& path) { ShowImage(surface, path, path); }

void ShowImage(ViewerSurface& surface, const std::string& path, const std::string& labelFrom) {
  if (path.empty()) return;
  DisplayName.clear();

  InFile file(path);
  Track18 track(file);
  Disk disk;
  ReadHeader(track, disk);

  surface.ShowingImage(path);
  surface.ClearLines();
  surface.SetCaption(CaptionText(disk.header.Name(), disk.header.Id()));
  DisplayName = MakeDisplayName(labelFrom);
  surface.SetLabel(DisplayName);

  try {
    WalkDirectory(track, disk, [&surface](const DiskEntry& entry) { AddEntryLine(surface, entry.bytes); });
  } catch (const EInOutError&) {
    surface.ShowDisk(disk);
    throw;
  }
  surface.ShowDisk(disk);
}

void ReadDisk(const std::string& path, Disk& disk) {
  disk = Disk{};
  InFile file(path);
  ReadDisk(file, disk);
}

void ReadDisk(InFile& file, Disk& disk) {
  disk.header = DiskHeader{};
  disk.trackFree = {};
  disk.entries.clear();
  disk.chain.clear();
  disk.end = DirectoryEnd::EndOfChain;
  Track18 track(file);
  ReadHeader(track, disk);
  WalkDirectory(track, disk, [](const DiskEntry&) {});
}
