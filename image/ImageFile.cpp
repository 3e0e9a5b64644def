#include "image/ImageFile.h"

#include <algorithm>

#include "image/PcFile.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"

namespace {

// The most bytes a file of a disk can have: 65 535 blocks of 254 bytes.
// A tape's or a PC file's data is read as far as that.
constexpr std::uint64_t kMostFileBytes = 65535ull * 254;

// The file name of a path, without its folders and its extension.
std::string_view Stem(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? path : path.substr(0, dot);
}

void SetBlocks(FileBytes& file) {
  file.sectors = static_cast<std::uint16_t>(std::min<std::uint64_t>((file.bytes.size() + 253) / 254, 0xFFFF));
}

void Unreadable(FileBytes& file, std::string why) {
  file.broke = ChainBreak::Unreadable;
  file.unreadable = std::move(why);
}

void StartFile(FileBytes& file) {
  file.bytes.clear();
  file.broke = ChainBreak::None;
  file.unreadable.clear();
  file.sectors = 0;
  file.track = file.sector = 0;
}

// Reads up to `n` bytes from `offset` into the file, at most
// kMostFileBytes in all; the file is cut short where the image ends.
void ReadData(ImageSource& bytes, std::uint64_t offset, std::uint64_t n, FileBytes& file) {
  const std::uint64_t room = kMostFileBytes - std::min<std::uint64_t>(file.bytes.size(), kMostFileBytes);
  const auto take = static_cast<std::size_t>(std::min(n, room));
  const std::size_t at = file.bytes.size();
  file.bytes.resize(at + take);
  const std::size_t got = take == 0 ? 0 : bytes.ReadAt(offset, file.bytes.data() + at, take);
  file.bytes.resize(at + got);
  if (got < take) {
    file.broke = ChainBreak::ImageEnds;
  } else if (take < n) {
    Unreadable(file, "the file is longer than a disk file can be (65 535 blocks): its first " +
                         GroupedNumber(kMostFileBytes) + " bytes are read");
  }
  SetBlocks(file);
}

}  // namespace

ImageFile::ImageFile(const std::string& path, ListedType kind) : name_(path) {
  file_.emplace(path, kind);
  bytes_ = &*file_;
  Open();
}

ImageFile::ImageFile(ImageSource& bytes, std::string_view name) : bytes_(&bytes), name_(name) { Open(); }

void ImageFile::Open() {
  format_ = FormatOfName(name_).value_or(ImageFormat::D64);
  CheckImageSize(format_, *bytes_);
  if (format_ == ImageFormat::G64) g64_ = std::make_unique<G64Source>(*bytes_);
}

std::string ImageFile::LabelExtension() const {
  if (format_ == ImageFormat::P00) return FormatExtension(name_);
  return std::string(".") + FormatName(format_);
}

void ImageFile::ReadDisk(Disk& disk) {
  switch (format_) {
    case ImageFormat::T64: {
      disk.Start(format_, NoDiskGeometry);  // a tape's or a PC file's entries: no sectors
      ReadTape();
      if (tape_->files.empty() && !tapeError_.empty() && tapeError_.rfind("not a T64", 0) == 0)
        throw EInOutError(ioInvalidImage, tapeError_);
      disk.header.nameSize = static_cast<std::uint8_t>(tape_->name.size());
      disk.header.idSize = 0;
      std::copy(tape_->name.begin(), tape_->name.end(), disk.header.name.begin());
      disk.headerRead = true;
      for (const t64::TapeFile& f : tape_->files) {
        DiskEntry& entry = disk.entries.emplace_back();
        static_cast<DirEntry&>(entry) = f.entry;
        entry.slot = f.slot;
      }
      if (!tapeError_.empty()) {
        disk.end = DirectoryEnd::Cut;
        throw EInOutError(ioInvalidImage, tapeError_);
      }
      return;
    }
    case ImageFormat::P00:
    case ImageFormat::Prg: {
      disk.Start(format_, NoDiskGeometry);  // a tape's or a PC file's entries: no sectors
      pcfile::PcFile pc;
      std::string error;
      if (format_ == ImageFormat::Prg) {
        error = pcfile::ReadPrg(Stem(name_), bytes_->Size(), pc);
      } else {
        std::uint8_t start[pcfile::Pc64HeaderSize];
        const std::size_t got = bytes_->ReadAt(0, start, sizeof start);
        std::uint8_t type = 0x82;
        pcfile::Pc64Type(FormatExtension(name_), type);
        error = pcfile::ReadPc64({start, got}, got < sizeof start ? got : bytes_->Size(), type, pc);
      }
      if (!error.empty()) throw EInOutError(ioInvalidImage, error);
      std::copy_n(pc.entry.Bytes.begin() + 5, 16, disk.header.name.begin());
      disk.header.idSize = 0;
      disk.headerRead = true;
      static_cast<DirEntry&>(disk.entries.emplace_back()) = pc.entry;
      return;
    }
    default:
      break;
  }
  try {
    ::ReadDisk(Sectors(), Geometry(), disk);
  } catch (...) {
    disk.format = format_;
    throw;
  }
  disk.format = format_;
}

void ImageFile::ReadTape() {
  if (tape_) return;
  tape_ = std::make_unique<t64::Tape>();
  const std::uint64_t size = bytes_->Size();
  // The header and a directory of up to 30 slots (the most tapes have) in
  // one read; a longer directory is read whole after it.
  std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1024)));
  start.resize(bytes_->ReadAt(0, start.data(), start.size()));
  const std::size_t directory = t64::DirectorySize(start);
  if (directory > start.size() && size > start.size()) {
    const std::size_t had = start.size();
    start.resize(static_cast<std::size_t>(std::min<std::uint64_t>(directory, size)));
    start.resize(had + bytes_->ReadAt(had, start.data() + had, start.size() - had));
  }
  tapeError_ = t64::ReadTape(start, size, *tape_);
}

const t64::TapeFile* ImageFile::FindTapeFile(const DirEntry& entry, std::optional<std::uint16_t> slot) {
  ReadTape();
  for (const t64::TapeFile& f : tape_->files)
    if ((!slot || f.slot == *slot) && f.entry.Bytes == entry.Bytes) return &f;
  return nullptr;
}

void ImageFile::ReadTapeFile(const t64::TapeFile& tapeFile, FileBytes& file) {
  StartFile(file);
  if (!tapeFile.problem.empty()) {
    Unreadable(file, tapeFile.problem);
    return;
  }
  // A tape holds programs: the load address, then the data.
  file.bytes = {static_cast<std::uint8_t>(tapeFile.start), static_cast<std::uint8_t>(tapeFile.start >> 8)};
  ReadData(*bytes_, tapeFile.offset, tapeFile.size, file);
}

void ImageFile::ReadPcFile(FileBytes& file) {
  StartFile(file);
  Disk disk;
  ReadDisk(disk);
  const std::uint64_t from = format_ == ImageFormat::P00 ? pcfile::Pc64HeaderSize : 0;
  const std::uint64_t size = bytes_->Size();
  ReadData(*bytes_, from, size > from ? size - from : 0, file);
}

void ImageFile::ReadFile(const DirEntry& entry, FileBytes& file) {
  switch (format_) {
    case ImageFormat::T64:
      if (const t64::TapeFile* f = FindTapeFile(entry, std::nullopt)) {
        ReadTapeFile(*f, file);
      } else {
        StartFile(file);
        Unreadable(file, "the tape holds no such file");
      }
      return;
    case ImageFormat::P00:
    case ImageFormat::Prg: ReadPcFile(file); return;
    default: ReadDiskFile(Sectors(), Geometry(), entry, file); return;
  }
}

void ImageFile::ReadFile(const DiskEntry& entry, FileBytes& file) {
  if (format_ != ImageFormat::T64) {
    ReadFile(static_cast<const DirEntry&>(entry), file);
    return;
  }
  const t64::TapeFile* f = FindTapeFile(entry, entry.slot);
  if (!f) f = FindTapeFile(entry, std::nullopt);
  if (f) {
    ReadTapeFile(*f, file);
  } else {
    StartFile(file);
    Unreadable(file, "the tape holds no such file");
  }
}

bool ImageFile::ReadPartition(const DirEntry& entry, Disk& partition) {
  const DiskGeometry& geometry = Geometry();
  if (entry.Kind() != FileKind::Cbm ||
      !::IsSubdirectory(geometry, entry.FirstTrack(), entry.FirstSector(), entry.Blocks()))
    return false;
  try {
    ::ReadDisk(Sectors(), D81PartitionGeometry(entry.FirstTrack()), partition);
  } catch (...) {
    partition.format = format_;
    throw;
  }
  partition.format = format_;
  return true;
}

bool IsSubdirectory(const Disk& disk, const DirEntry& entry) {
  return entry.Kind() == FileKind::Cbm &&
         IsSubdirectory(*disk.geometry, entry.FirstTrack(), entry.FirstSector(), entry.Blocks());
}

bool ReadPartition(const std::string& path, const DirEntry& entry, Disk& partition) {
  ImageFile image(path);
  return image.ReadPartition(entry, partition);
}
