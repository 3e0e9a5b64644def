#include "image/DiskMap.h"

#include <algorithm>
#include <iterator>

#include "image/Formats.h"
#include "image/ImageFile.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"

const char* SectorUseName(SectorUse use) {
  constexpr const char* names[kSectorUses] = {"free",         "bam",         "directory",  "file",
                                              "used",         "cross_linked", "marked_free", "unreadable"};
  return names[static_cast<unsigned>(use)];
}

std::string ChainBreakText(const MapFile& file) {
  FileBytes bytes;
  bytes.unreadable = file.unreadable;
  bytes.broke = file.broke;
  bytes.track = file.brokeAt.track;
  bytes.sector = file.brokeAt.sector;
  bytes.sectors = static_cast<std::uint16_t>(file.chain.size());
  return bytes.Reason();
}

namespace {

// Where the bits of tracks firstTrack-lastTrack lie: in sector `at`, the
// first track's from `offset`, each next track's `stride` bytes on, `bytes`
// bytes a track.
struct BamBitmap {
  TrackSector at;
  std::uint8_t offset, stride, bytes;
  std::uint8_t firstTrack, lastTrack;
};

// The bitmaps that do not follow their free counts: the counts of a byte a
// track alone (the geometry's BamCounts with stride 1), where their bitmaps
// are, and a track the DOS keeps for itself. The 1571 keeps the bitmaps of
// its second side, tracks 36-70, at 53/0, three bytes a track from byte 0,
// their free counts at 18/0 from $DD, and reserves all of track 53 for them
// (the 1571 user's guide; the D71 notes of the format collections).
struct SeparateBitmap {
  BamCounts counts;
  BamBitmap bitmap;
  std::uint8_t reservedTrack;
};
constexpr SeparateBitmap kSeparateBitmaps[] = {
    {{{18, 0}, 0xDD, 1, 36, 70}, {{53, 0}, 0x00, 3, 3, 36, 70}, 53},
};

const SeparateBitmap* SeparateOf(const BamCounts& counts) {
  for (const SeparateBitmap& separate : kSeparateBitmaps)
    if (separate.counts.at == counts.at && separate.counts.offset == counts.offset &&
        separate.counts.stride == counts.stride && separate.counts.firstTrack == counts.firstTrack &&
        separate.counts.lastTrack == counts.lastTrack)
      return &separate;
  return nullptr;
}

std::vector<BamBitmap> BitmapsOf(const DiskGeometry& geometry) {
  std::vector<BamBitmap> bitmaps;
  for (const BamCounts& counts : geometry.bam) {
    if (counts.stride >= 2)
      bitmaps.push_back({counts.at, static_cast<std::uint8_t>(counts.offset + 1), counts.stride,
                         static_cast<std::uint8_t>(counts.stride - 1), counts.firstTrack, counts.lastTrack});
    else if (const SeparateBitmap* separate = SeparateOf(counts))
      bitmaps.push_back(separate->bitmap);
  }
  return bitmaps;
}

// Sub-directories inside sub-directories: as deep as this, no deeper.
constexpr unsigned kPartitionDepth = 4;

class MapBuilder {
 public:
  MapBuilder(std::span<const std::uint8_t> image, const Disk& disk, DiskMap& map,
             std::span<const std::string> unreadable)
      : image_(image), disk_(disk), geometry_(*disk.geometry), map_(map), unreadable_(unreadable) {}

  void Build() {
    map_.geometry = &geometry_;
    // The format's tracks, and those beyond when the image holds them whole.
    const unsigned whole = geometry_.TracksInImage(image_.size());
    map_.tracks = std::max<unsigned>(geometry_.tracks, whole);
    // Error bytes: one a sector after the last one, in an image of that
    // size exactly.
    const std::size_t sectors = geometry_.SectorsBefore(whole + 1);
    if (whole > 0 && image_.size() == sectors * (SectorBytes + 1)) errors_ = image_.subspan(sectors * SectorBytes);
    const std::size_t cells = geometry_.SectorsBefore(map_.tracks + 1);
    map_.cells.assign(cells, MapCell{});
    map_.files.clear();
    map_.counts = {};
    map_.bamTracks.reset();
    system_.assign(cells, SectorUse::Free);
    free_.assign(cells, false);
    partition_.assign(cells, kNoOwner);
    partitionFree_.assign(cells, false);
    formatted_.clear();

    ReadBitmaps(geometry_, free_, &map_.bamTracks, kNoOwner);
    MarkSystem(geometry_, disk_);
    AddFiles(disk_, kNoOwner, 0);
    Settle();
  }

 private:
  // A sector's place among the cells; -1 for none of the rows.
  long IndexOf(unsigned track, unsigned sector) const {
    if (!geometry_.IsSector(map_.tracks, track, sector)) return -1;
    return static_cast<long>(geometry_.SectorsBefore(track) + sector);
  }
  // Why the source could not read the sector; empty when it could.
  const std::string& Fault(std::size_t index) const {
    static const std::string none;
    return index < unreadable_.size() ? unreadable_[index] : none;
  }
  // The sector's bytes, when the image holds them whole and its source
  // could read them.
  const std::uint8_t* Bytes(std::size_t index) const {
    if ((index + 1) * SectorBytes > image_.size() || !Fault(index).empty()) return nullptr;
    return image_.data() + index * SectorBytes;
  }
  // Whether the drive reports an error reading the sector, as its error
  // byte says: 1 (or 0) is none, any other code an error (Peter Schepers'
  // D64.TXT: 2 for error 20, header block not found, to 11 for 29, disk ID
  // mismatch).
  bool ErrorMarked(std::size_t index) const { return index < errors_.size() && errors_[index] > 1; }

  // The bits of a geometry's bitmaps into `free` (for the cells of
  // partition `within` alone, when it is one), the tracks they hold into
  // `tracks`.
  void ReadBitmaps(const DiskGeometry& geometry, std::vector<bool>& free, std::bitset<MaxDiskTracks + 1>* tracks,
                   std::int16_t within) {
    for (const BamBitmap& bitmap : BitmapsOf(geometry)) {
      const long at = IndexOf(bitmap.at.track, bitmap.at.sector);
      const std::uint8_t* sector = at < 0 ? nullptr : Bytes(static_cast<std::size_t>(at));
      if (!sector) continue;
      for (unsigned t = bitmap.firstTrack; t <= bitmap.lastTrack && t <= map_.tracks; ++t) {
        const std::size_t from = bitmap.offset + std::size_t{bitmap.stride} * (t - bitmap.firstTrack);
        if (from + bitmap.bytes > SectorBytes) break;
        const std::uint8_t* bits = sector + from;
        const unsigned sectors = std::min<unsigned>(geometry_.SectorsPerTrack(t), 8u * bitmap.bytes);
        const std::size_t first = geometry_.SectorsBefore(t);
        for (unsigned s = 0; s < sectors; ++s)
          if (within == kNoOwner || partition_[first + s] == within) free[first + s] = (bits[s / 8] >> (s % 8)) & 1;
        if (tracks) tracks->set(t);
      }
    }
  }

  void MarkSystem(const DiskGeometry& geometry, const Disk& disk) {
    const auto mark = [this](TrackSector at, SectorUse use) {
      const long index = IndexOf(at.track, at.sector);
      if (index < 0) return;
      if (system_[index] != SectorUse::Free || map_.cells[index].owner != kNoOwner) {
        // Already the DOS's (a sub-directory's header over another's) or
        // a file's: claimed twice.
        if (map_.cells[index].other == kNoOwner && map_.cells[index].owner != kDirectoryOwner)
          map_.cells[index].other = kDirectoryOwner;
        return;
      }
      system_[index] = use;
      map_.cells[index].owner = kDirectoryOwner;
    };
    mark(geometry.header, SectorUse::Bam);
    for (const BamCounts& counts : geometry.bam) {
      mark(counts.at, SectorUse::Bam);
      if (const SeparateBitmap* separate = SeparateOf(counts)) {
        mark(separate->bitmap.at, SectorUse::Bam);
        for (unsigned s = 0; s < geometry.SectorsPerTrack(separate->reservedTrack); ++s)
          if (separate->bitmap.at != TrackSector{separate->reservedTrack, static_cast<std::uint8_t>(s)})
            mark({separate->reservedTrack, static_cast<std::uint8_t>(s)}, SectorUse::Bam);
      }
    }
    // A directory chain linked by sector alone names its sectors by number
    // on its track, also those past the track's last (image/Geometry.h):
    // their bytes, and so their cells, lie on the tracks after it.
    for (const TrackSector at : disk.chain) {
      const std::size_t index = geometry.SectorsBefore(at.track) + at.sector;
      if (index >= map_.cells.size() || system_[index] != SectorUse::Free) continue;
      if (map_.cells[index].owner != kNoOwner) {
        if (map_.cells[index].other == kNoOwner) map_.cells[index].other = kDirectoryOwner;
        continue;
      }
      system_[index] = SectorUse::Directory;
      map_.cells[index].owner = kDirectoryOwner;
    }
  }

  void Claim(std::size_t index, std::int16_t file) {
    MapCell& cell = map_.cells[index];
    if (cell.owner == kNoOwner)
      cell.owner = file;
    else if (cell.owner != file && cell.other == kNoOwner)
      cell.other = file;
  }

  // Follows a chain from track/sector as the file reader does, claiming
  // each sector for `file`.
  void Follow(unsigned track, unsigned sector, std::int16_t file, std::vector<TrackSector>& chain, MapFile* breaks) {
    visited_.reset();
    ChainBreak broke = ChainBreak::None;
    TrackSector at;
    for (;;) {
      at = {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)};
      const long index = IndexOf(track, sector);
      if (index < 0) {
        broke = ChainBreak::NoSector;
        break;
      }
      if (visited_.test(static_cast<std::size_t>(index))) {
        broke = ChainBreak::Loop;
        break;
      }
      visited_.set(static_cast<std::size_t>(index));
      chain.push_back(at);
      Claim(static_cast<std::size_t>(index), file);
      const std::uint8_t* bytes = Bytes(static_cast<std::size_t>(index));
      if (!bytes) {
        const std::string& fault = Fault(static_cast<std::size_t>(index));
        broke = fault.empty() ? ChainBreak::ImageEnds : ChainBreak::Unreadable;
        if (breaks) breaks->unreadable = fault;
        break;
      }
      if (bytes[0] == 0) break;
      track = bytes[0];
      sector = bytes[1];
    }
    if (breaks) {
      breaks->broke = broke;
      breaks->brokeAt = at;
    }
  }

  // A partition's sectors as they lie, from its first one, as many as its
  // size says (the file reader's rule); each sector is the partition's.
  void AddRange(MapFile& mapped, std::int16_t file) {
    const DiskEntry& entry = mapped.entry;
    unsigned track = entry.FirstTrack(), sector = entry.FirstSector();
    for (unsigned n = 0; n < entry.Blocks(); ++n) {
      mapped.brokeAt = {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)};
      const long index = IndexOf(track, sector);
      if (index < 0) {
        mapped.broke = ChainBreak::NoSector;
        return;
      }
      mapped.chain.push_back(mapped.brokeAt);
      // The partition's own; a second partition over it claims it twice.
      std::int16_t& holder = partition_[static_cast<std::size_t>(index)];
      if (holder == kNoOwner) {
        holder = file;
      } else if (holder != file) {
        if (map_.cells[index].owner == kNoOwner) map_.cells[index].owner = holder;
        Claim(static_cast<std::size_t>(index), file);
      }
      if (!Bytes(static_cast<std::size_t>(index))) {
        mapped.unreadable = Fault(static_cast<std::size_t>(index));
        mapped.broke = mapped.unreadable.empty() ? ChainBreak::ImageEnds : ChainBreak::Unreadable;
        return;
      }
      if (++sector == geometry_.SectorsPerTrack(track)) {
        sector = 0;
        ++track;
      }
    }
  }

  void AddFiles(const Disk& disk, std::int16_t parent, unsigned depth) {
    const std::size_t first = map_.files.size();
    for (const DiskEntry& entry : disk.entries) {
      if (map_.files.size() >= 0x7FFF) return;  // owners are 15-bit numbers
      const auto file = static_cast<std::int16_t>(map_.files.size());
      MapFile& mapped = map_.files.emplace_back();
      mapped.entry = entry;
      mapped.parent = parent;
      if (entry.Kind() == FileKind::Cbm) {
        AddRange(mapped, file);
        continue;
      }
      // A DEL entry whose first track is 0 has no chain (the file reader's rule).
      if (!(entry.Kind() == FileKind::Del && entry.FirstTrack() == 0))
        Follow(entry.FirstTrack(), entry.FirstSector(), file, mapped.chain, &mapped);
      if (entry.Kind() == FileKind::Rel && entry.SideTrack() != 0)
        Follow(entry.SideTrack(), entry.SideSector(), file, map_.files[file].sideSectors, nullptr);
    }
    // The sub-directories, each once, their files after these.
    if (depth >= kPartitionDepth) return;
    for (std::size_t i = first, end = map_.files.size(); i < end; ++i) {
      const DiskEntry entry = map_.files[i].entry;
      if (!IsSubdirectory(disk, entry)) continue;
      const auto file = static_cast<std::int16_t>(i);
      if (std::find(formatted_.begin(), formatted_.end(), entry.FirstTrack()) != formatted_.end()) continue;
      Disk partition;
      MemorySource source(image_.first(std::min<std::size_t>(image_.size(), map_.cells.size() * SectorBytes)));
      try {
        ReadDisk(source, D81PartitionGeometry(entry.FirstTrack()), partition);
      } catch (const EInOutError&) {
        // Never formatted as a sub-directory (no header of its own), or
        // cut short: the sectors it names, and what its directory gave.
        if (partition.chain.empty()) continue;
      }
      formatted_.push_back(entry.FirstTrack());
      ReadBitmaps(*partition.geometry, partitionFree_, nullptr, file);
      for (std::size_t c = 0; c < partition_.size(); ++c)
        if (partition_[c] == file) partitionBam_.push_back(c);
      MarkSystem(*partition.geometry, partition);
      AddFiles(partition, file, depth + 1);
    }
  }

  // Each cell's use from its claims and the BAM, and the counts.
  void Settle() {
    std::vector<bool> inPartitionBam(map_.cells.size(), false);
    for (const std::size_t c : partitionBam_) inPartitionBam[c] = true;
    for (unsigned track = 1; track <= map_.tracks; ++track) {
      const bool inBam = map_.bamTracks.test(track);
      const std::size_t first = geometry_.SectorsBefore(track);
      for (std::size_t i = first; i < first + geometry_.SectorsPerTrack(track); ++i) {
        MapCell& cell = map_.cells[i];
        const std::int16_t partition = partition_[i];
        const bool ownBam = inPartitionBam[i];  // a sub-directory's BAM holds it
        const bool diskFree = inBam && free_[i], partitionFree = ownBam && partitionFree_[i];
        // A file of the disk's own directory, or of another partition's,
        // inside a partition's sectors claims them twice.
        if (cell.owner >= 0 && partition != kNoOwner && cell.owner != partition && cell.other == kNoOwner &&
            !Inside(cell.owner, partition))
          cell.other = partition;
        const bool claimed = cell.owner >= 0;
        if (!claimed && partition != kNoOwner) cell.owner = partition;  // the partition's, no file's in it
        if (!Bytes(i) || ErrorMarked(i))
          cell.use = SectorUse::Unreadable;
        else if (cell.other != kNoOwner)
          cell.use = SectorUse::CrossLinked;
        else if (system_[i] != SectorUse::Free)
          cell.use = system_[i];
        else if (claimed && !(ownBam && cell.owner == partition))
          // A file's: free in the disk's BAM, or in its sub-directory's, is a fault.
          cell.use = diskFree || (ownBam && partitionFree) ? SectorUse::MarkedFree : SectorUse::File;
        else if (partition != kNoOwner && ownBam)
          // A sub-directory's sector no file holds: as its own BAM says (the
          // disk's must call it used).
          cell.use = diskFree ? SectorUse::MarkedFree : partitionFree ? SectorUse::Free : SectorUse::Used;
        else if (partition != kNoOwner)
          cell.use = diskFree ? SectorUse::MarkedFree : SectorUse::File;  // a partition that is its sectors
        else
          cell.use = inBam && !free_[i] ? SectorUse::Used : SectorUse::Free;
        ++map_.counts[static_cast<unsigned>(cell.use)];
      }
    }
    for (MapFile& file : map_.files) {
      for (const auto* chain : {&file.chain, &file.sideSectors})
        for (const TrackSector at : *chain)
          ++file.counts[static_cast<unsigned>(map_.At(at.track, at.sector).use)];
    }
  }

  // Whether a file is listed inside partition `partition`, at any depth.
  bool Inside(std::int16_t file, std::int16_t partition) const {
    for (std::int16_t p = map_.files[file].parent; p != kNoOwner; p = map_.files[p].parent)
      if (p == partition) return true;
    return false;
  }

  std::span<const std::uint8_t> image_;
  const Disk& disk_;
  const DiskGeometry& geometry_;
  DiskMap& map_;
  std::span<const std::string> unreadable_;
  std::span<const std::uint8_t> errors_;  // the image's error bytes, if it has them
  std::vector<SectorUse> system_;         // the header, BAM and directory sectors
  std::vector<bool> free_;                // free in the disk's BAM
  std::vector<std::int16_t> partition_;   // the partition whose sectors they are
  std::vector<bool> partitionFree_;       // free in their sub-directory's BAM
  std::vector<std::size_t> partitionBam_;  // the cells of formatted partitions
  std::vector<std::uint8_t> formatted_;   // the first tracks of the sub-directories read
  std::bitset<MaxDiskSectors> visited_;
};

}  // namespace

void BuildDiskMap(std::span<const std::uint8_t> image, const Disk& disk, DiskMap& map,
                  std::span<const std::string> unreadable) {
  MapBuilder(image, disk, map, unreadable).Build();
}

namespace {

// The image's sectors as its source gives them: as many as the largest
// image of its format holds with its error bytes, in one read; or, from a
// source that decodes each sector (a G64), sector by sector, each that
// cannot be read zero with why in `unreadable`.
std::vector<std::uint8_t> ReadSectors(ImageSource& source, const DiskGeometry& geometry,
                                      std::vector<std::string>& unreadable) {
  const std::uint64_t size =
      std::min<std::uint64_t>(source.Size(), std::uint64_t{geometry.Sectors()} * (SectorBytes + 1));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!source.ReadsBySector()) {
    bytes.resize(source.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
  }
  unreadable.assign(bytes.size() / SectorBytes, std::string());
  std::size_t got = 0;
  for (std::size_t i = 0; i < unreadable.size(); ++i) {
    try {
      got = i * SectorBytes + source.ReadAt(i * SectorBytes, bytes.data() + i * SectorBytes, SectorBytes);
    } catch (const UnreadableSector& e) {
      unreadable[i] = e.what();
      got = (i + 1) * SectorBytes;
    }
    if (got < (i + 1) * SectorBytes) break;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

void ReadDiskMap(const std::string& path, Disk& disk, DiskMap& map) {
  disk = Disk{};
  map = DiskMap{};
  ImageFile image(path);
  ReadDiskMap(image, disk, map);
}

void ReadDiskMap(ImageFile& image, Disk& disk, DiskMap& map) {
  disk = Disk{};
  map = DiskMap{};
  if (!IsDiskFormat(image.Format())) {
    std::string name = FormatName(image.Format());
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    throw EInOutError(ioInvalidImage, "not a disk: a " + name + " file holds files, not sectors to map");
  }
  std::vector<std::string> unreadable;
  try {
    image.ReadDisk(disk);
  } catch (const EInOutError&) {
    // A directory cut short: the map of what was read of it.
    if (disk.chain.empty()) throw;
    const std::vector<std::uint8_t> bytes = ReadSectors(image.Sectors(), image.Geometry(), unreadable);
    BuildDiskMap(bytes, disk, map, unreadable);
    throw;
  }
  const std::vector<std::uint8_t> bytes = ReadSectors(image.Sectors(), image.Geometry(), unreadable);
  BuildDiskMap(bytes, disk, map, unreadable);
}
