#include "image/ShowImage.h"

#include <algorithm>
#include <bitset>
#include <exception>

#include "image/ImageFile.h"
#include "rtl/Errors.h"

void AddEntryLine(ViewerSurface& surface, const DirEntry& entry) {
  static std::string line;  // one buffer for every line: the GUI thread is the only caller
  FormatEntryLine(entry, line);
  surface.AppendLine(line);
}

namespace {
constexpr std::size_t EntryBytes = sizeof(DirEntry::Bytes);
constexpr std::size_t EntriesPerSector = SectorBytes / EntryBytes;

// The bytes of the header's track the image holds (on a D64 track 18, with
// the header, the BAM and the directory; on an 8050 with the BAM's track
// 38 before it, see DiskGeometry::FirstBlockTrack), read in one positioned
// read where the image is long enough (a source that reads by sector, a
// G64's, is read a sector at a time), and any further sector read by
// itself: a BAM or directory sector elsewhere, or on a D64 a sector past
// 18 that a damaged chain links to (a link names sectors 0-255 of the
// directory's track; those past 18 lie on the tracks after 18, where the
// 1541 would never look, but the viewer reads by sector number).
class HeaderTrack {
 public:
  HeaderTrack(ImageSource& source, const DiskGeometry& geometry)
      : source_(source),
        geometry_(geometry),
        track_(geometry.header.track),
        sectors_(geometry.SectorsPerTrack(track_)),
        offset_(geometry.SectorOffset(track_, 0)),
        before_(geometry.FirstBlockTrack()),
        beforeSectors_(before_ == track_ ? 0 : geometry.SectorsPerTrack(before_)),
        blockOffset_(geometry.SectorOffset(before_, 0)) {
    if (source.ReadsBySector()) {
      piecewise_ = true;
      got_ = source.ReadAt(OffsetOf(geometry.header), HeaderAt(), geometry.HeaderSectorEnd());
      return;
    }
    try {
      got_ = source.ReadAt(blockOffset_, bytes_, BlockBytes());
    } catch (const EInOutError&) {
      // A read error somewhere on the track (a bad block of the medium):
      // each part is read by itself then, so that the failure comes where
      // reading that part alone brings it, after what lies before it.
      piecewise_ = true;
      got_ = source.ReadAt(OffsetOf(geometry.header), HeaderAt(), geometry.HeaderSectorEnd());
    }
  }

  // The bytes of the header sector that the image holds (up to 256), at
  // `at`; when reading part by part, those of the header and BAM counts.
  std::size_t Header(const std::uint8_t*& at) const {
    at = HeaderAt();
    if (piecewise_) return got_;
    const std::size_t from = TrackStart() + SectorBytes * geometry_.header.sector;
    return got_ > from ? std::min<std::size_t>(got_ - from, SectorBytes) : 0;
  }

  // The bytes of a sector that the image holds (up to 256), at `at`. On the
  // header's track the sector is taken by number, also past the track's
  // last one.
  std::size_t Sector(TrackSector s, const std::uint8_t*& at) {
    std::size_t place = 0;
    const bool inBlock = InBlock(s, place);
    std::uint8_t* into = inBlock ? bytes_ + place : other_;
    at = into;
    if (piecewise_) return source_.ReadAt(OffsetOf(s), into, SectorBytes);
    if (inBlock) return got_ > place ? std::min<std::size_t>(got_ - place, SectorBytes) : 0;
    const std::uint64_t offset = OffsetOf(s);
    if (got_ < BlockBytes() && offset >= blockOffset_) return 0;  // the image ends inside the block, before it
    return source_.ReadAt(offset, other_, SectorBytes);
  }

 private:
  std::size_t TrackStart() const { return std::size_t{beforeSectors_} * SectorBytes; }
  std::size_t BlockBytes() const { return std::size_t{beforeSectors_ + sectors_} * SectorBytes; }
  std::uint8_t* HeaderAt() { return bytes_ + TrackStart() + SectorBytes * geometry_.header.sector; }
  const std::uint8_t* HeaderAt() const { return bytes_ + TrackStart() + SectorBytes * geometry_.header.sector; }
  // Where the sector lies in the block, when it is one of its sectors.
  bool InBlock(TrackSector s, std::size_t& place) const {
    if (s.track == track_ && s.sector < sectors_) {
      place = TrackStart() + SectorBytes * s.sector;
      return true;
    }
    if (beforeSectors_ != 0 && s.track == before_ && s.sector < beforeSectors_) {
      place = SectorBytes * s.sector;
      return true;
    }
    return false;
  }
  std::uint64_t OffsetOf(TrackSector s) const {
    return s.track == track_ ? offset_ + std::uint64_t{SectorBytes} * s.sector : geometry_.SectorOffset(s);
  }

  ImageSource& source_;
  const DiskGeometry& geometry_;
  unsigned track_, sectors_;
  std::uint32_t offset_;
  unsigned before_, beforeSectors_;  // the track before the header's in the block, and its sectors (0: none)
  std::uint32_t blockOffset_;
  std::uint8_t bytes_[2 * MaxTrackSectors * SectorBytes];
  std::uint8_t other_[SectorBytes];
  std::size_t got_ = 0;
  bool piecewise_ = false;
};

// The header's format byte in words, for the message of a header that is
// none of the format's.
std::string ByteText(std::uint8_t b) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = {'$', kHex[b >> 4], kHex[b & 15]};
  if (b >= 0x20 && b < 0x7F) text += std::string(" ('") + static_cast<char>(b) + "')";
  return text;
}

// The header and the BAM's counts; an image that ends before the header's
// last byte or a count fails as reading them would.
void ReadHeader(HeaderTrack& track, const DiskGeometry& geometry, Disk& disk) {
  const std::uint8_t* header = nullptr;
  if (track.Header(header) < geometry.HeaderSectorEnd()) throw EInOutError(ioReadBeyondEnd);
  if (geometry.formatByte != 0 && header[2] != geometry.formatByte) {
    // A 1581 partition's first track is laid out as the disk's track 40
    // only once the partition was formatted as a sub-directory.
    std::string label = geometry.name;
    for (char& c : label) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    label = geometry.cbmPartitions && geometry.header != D81Geometry.header ? "a 1581 sub-directory"
                                                                             : "a " + label + " image";
    throw EInOutError(ioInvalidImage, "not " + label + ": its header (track " +
                                          std::to_string(geometry.header.track) + " sector " +
                                          std::to_string(geometry.header.sector) + ") holds " + ByteText(header[2]) +
                                          " at byte 2, not the format's " + ByteText(geometry.formatByte));
  }
  std::copy_n(header + geometry.nameAt, disk.header.name.size(), disk.header.name.begin());
  std::copy_n(header + geometry.idAt, disk.header.id.size(), disk.header.id.begin());
  for (const BamCounts& counts : geometry.bam) {
    const std::uint8_t* sector = header;
    if (counts.at != geometry.header && track.Sector(counts.at, sector) < counts.End())
      throw EInOutError(ioReadBeyondEnd);
    // The bounds taken first: each count stored could be one of them, as
    // far as the compiler knows, which would read them again each time.
    const std::uint8_t* count = sector + counts.offset;
    const unsigned last = counts.lastTrack, stride = counts.stride;
    for (unsigned t = counts.firstTrack; t <= last; ++t, count += stride) disk.trackFree[t - 1] = *count;
  }
  disk.headerRead = true;
}

// Walks the directory chain from the geometry's first sector, handing each
// used entry to `listed` as it is read. A link ends the chain or names the
// next sector as the geometry says (on a D64 by the sector number alone,
// always on track 18); a link back to a sector already read would loop for
// ever, so the walk ends there too, keeping what it listed, and so it does
// at a link to a sector the disk does not have. A sector cut short by the
// end of the image lists the entries that arrived whole, then fails as
// reading them one by one would.
template <class Listed>
void WalkDirectory(HeaderTrack& track, const DiskGeometry& geometry, Disk& disk, Listed listed) {
  // Room for a full directory track at once: no copying as the list grows.
  const std::size_t sectors = geometry.SectorsPerTrack(geometry.directory.track) - geometry.directory.sector;
  disk.entries.reserve(EntriesPerSector * sectors);
  disk.chain.reserve(sectors);
  // A sector among those read: by its number where links name sectors of
  // the directory's track alone, else by its place on the disk.
  const auto key = [&geometry](TrackSector s) -> std::size_t {
    return geometry.linksBySectorOnly ? s.sector : geometry.SectorsBefore(s.track) + s.sector;
  };
  static_assert(MaxDiskSectors > 255);
  std::bitset<MaxDiskSectors> visited;
  TrackSector at = geometry.directory;
  visited.set(key(at));
  const bool partitions = geometry.cbmPartitions;
  for (;;) {
    disk.chain.push_back(at);
    const std::uint8_t* sector = nullptr;
    const std::size_t whole = track.Sector(at, sector) / EntryBytes;
    for (std::size_t i = 0; i < whole; ++i) {
      const std::uint8_t* bytes = sector + i * EntryBytes;
      if (bytes[2] == 0) continue;
      listed(disk.entries.emplace_back(bytes, partitions, at, static_cast<std::uint16_t>(i)));
    }
    if (whole < EntriesPerSector) {
      disk.end = DirectoryEnd::Cut;
      throw EInOutError(ioReadBeyondEnd);
    }
    const TrackSector link{sector[0], sector[1]};
    TrackSector next = link;
    if (geometry.linksBySectorOnly) {
      if (link.track == 0 && link.sector == 0xFF) {
        disk.end = DirectoryEnd::EndOfChain;
        return;
      }
      next.track = at.track;
    } else if (link.track == 0) {
      disk.end = DirectoryEnd::EndOfChain;
      return;
    } else if (!geometry.IsSector(geometry.maxTracks, link.track, link.sector)) {
      disk.end = DirectoryEnd::NoSector;
      return;
    }
    if (visited.test(key(next))) {
      disk.end = DirectoryEnd::Loop;
      return;
    }
    visited.set(key(next));
    at = next;
  }
}
}  // namespace

void ShowImage(ViewerSurface& surface, const std::string& path) { ShowImage(surface, path, path); }

void ShowImage(ViewerSurface& surface, const std::string& path, const std::string& labelFrom) {
  if (path.empty()) return;
  ImageFile image(path);
  ShowImage(surface, image, path, labelFrom);
}

namespace {
void ShowDiskImage(ViewerSurface& surface, ImageSource& source, const DiskGeometry& geometry, ImageFormat format,
                   const std::string& path, const std::string& label) {
  HeaderTrack track(source, geometry);
  Disk disk;
  disk.Start(format, geometry);
  ReadHeader(track, geometry, disk);

  surface.ShowingImage(path);
  surface.ClearLines();
  surface.SetCaption(CaptionText(disk.header.Name(), disk.header.Id()));
  surface.SetLabel(label);

  try {
    WalkDirectory(track, geometry, disk, [&surface](const DiskEntry& entry) { AddEntryLine(surface, entry); });
  } catch (const EInOutError&) {
    surface.ShowDisk(disk);
    throw;
  }
  surface.ShowDisk(disk);
}
}  // namespace

void ShowImage(ViewerSurface& surface, ImageSource& source, const DiskGeometry& geometry, const std::string& path,
               const std::string& labelFrom) {
  ShowDiskImage(surface, source, geometry, ImageFormat::D64, path,
                MakeDisplayName(labelFrom, std::string(".") + geometry.name));
}

void ShowImage(ViewerSurface& surface, ImageFile& image, const std::string& path, const std::string& labelFrom) {
  const std::string label = MakeDisplayName(labelFrom, image.LabelExtension());
  if (IsDiskFormat(image.Format())) {
    ShowDiskImage(surface, image.Sectors(), image.Geometry(), image.Format(), path, label);
    return;
  }
  // A tape's or a PC file's entries come in one read: they are shown once
  // read, and on a failure part-way what was read before it.
  Disk disk;
  std::exception_ptr failure;
  try {
    image.ReadDisk(disk);
  } catch (const EInOutError&) {
    if (!disk.headerRead) throw;
    failure = std::current_exception();
  }
  surface.ShowingImage(path);
  surface.ClearLines();
  surface.SetCaption(CaptionText(disk.header.Name(), disk.header.Id()));
  surface.SetLabel(label);
  for (const DiskEntry& entry : disk.entries) AddEntryLine(surface, entry);
  surface.ShowDisk(disk);
  if (failure) std::rethrow_exception(failure);
}

void ReadDisk(const std::string& path, Disk& disk) {
  disk = Disk{};
  ImageFile image(path);
  image.ReadDisk(disk);
}

void ReadDisk(ImageSource& source, const DiskGeometry& geometry, Disk& disk) {
  disk.Start(ImageFormat::D64, geometry);
  HeaderTrack track(source, geometry);
  ReadHeader(track, geometry, disk);
  WalkDirectory(track, geometry, disk, [](const DiskEntry&) {});
}
