#include "archive/MemberSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/Formats.h"

namespace archive {

std::size_t ListingBytes(std::string_view name) {
  switch (FormatOfName(name).value_or(ImageFormat::D64)) {
    case ImageFormat::D64: return D64ListingBytes;
    case ImageFormat::D71: return D71ListingBytes;
    case ImageFormat::D81: return D81ListingBytes;
    // The header and the directory on track 39, the BAM on 38 before it.
    case ImageFormat::D80: return D80Geometry.SectorOffset(40, 0);
    case ImageFormat::D82: return D82Geometry.SectorOffset(40, 0);
    case ImageFormat::G64:
    case ImageFormat::T64:
    case ImageFormat::P00:
    case ImageFormat::Prg: break;
  }
  return MaxImageBytes;
}

MemberSource::MemberSource(std::shared_ptr<Archive> archive, const Member& member)
    : archive_(std::move(archive)), member_(member) {
  whole_ = !archive_->ReadMember(member_, ListingBytes(member_.name), bytes_);
}

void MemberSource::ReadWhole() {
  if (whole_) return;
  try {
    std::vector<std::uint8_t> all;
    archive_->ReadMember(member_, all);
    bytes_ = std::move(all);
  } catch (const ArchiveError& e) {
    throw MemberReadError(ioInvalidImage, e.what());
  }
  whole_ = true;
}

std::size_t MemberSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
  if (n == 0) return 0;
  if (!whole_ && offset + n > bytes_.size()) ReadWhole();
  if (offset >= bytes_.size()) return 0;
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return got;
}

std::uint64_t MemberSource::Size() {
  if (!whole_ && !archive_->StatesExactSizes()) ReadWhole();
  return whole_ ? bytes_.size() : member_.size;
}

}  // namespace archive
