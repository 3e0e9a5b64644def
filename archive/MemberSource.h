// A member of an archive as an image source for the readers: its bytes in
// memory, inflated once and only as far as they are needed. When made, as
// far as the listing of the image its name says reads (a D64 up to the end
// of track 18); the rest on the first read past them (a file's view, a
// directory chain that leads on). The archive is kept while a source of
// it lives, so that the rest can be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "image/ImageSource.h"
#include "rtl/Errors.h"

namespace archive {

// A read of a member's bytes past those read first that failed (a wrong
// CRC-32, a damaged stream): its text is the ArchiveError's, which names
// the archive and the member.
class MemberReadError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// How many of an image's first bytes its listing reads, by the format its
// name says (image/Formats.h): a D64's (and any name's without a format,
// which is read as one) to the end of track 18, a D71's to the end of
// 53/0, a D81's to the end of track 40, a D80's or D82's to the end of
// track 39; all of the bytes of a G64 (whose track 18 may lie anywhere), a
// tape and a single file (MaxImageBytes).
std::size_t ListingBytes(std::string_view name);

class MemberSource final : public ImageSource {
 public:
  // Reads the member's first ListingBytes(its name) bytes; a fault of the
  // archive or the member raises ArchiveError.
  MemberSource(std::shared_ptr<Archive> archive, const Member& member);

  // Reads as a MemorySource does. A read past the bytes read so far reads
  // the whole member first; its faults raise MemberReadError (an
  // EInOutError, ioInvalidImage), as a read error of an image does.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override;
  // The member's size: as the archive states it where the sizes it states
  // are exact (a zip's), else its bytes once read whole.
  std::uint64_t Size() override;

  const Archive& Container() const { return *archive_; }
  const Member& Entry() const { return member_; }
  // The bytes read so far, and whether they are all of the member.
  std::size_t BytesRead() const { return bytes_.size(); }
  bool Whole() const { return whole_; }

 private:
  void ReadWhole();

  std::shared_ptr<Archive> archive_;
  Member member_;
  std::vector<std::uint8_t> bytes_;
  bool whole_ = false;
};

}  // namespace archive
