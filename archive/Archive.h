// Images kept inside archives: a zip of any number of them, or one gzipped
// image (.gz, and the short names .d6z, .d7z, .d8z). An archive is opened
// once (a zip's central directory is read then, in one read, however many
// members it has); each member is read into memory when it is asked for,
// whole or only its first bytes.
//
//   std::unique_ptr<archive::Archive> a = archive::OpenArchive(path);
//   for (const archive::Member& m : a->Members()) {
//     if (m.folder) continue;
//     std::vector<std::uint8_t> bytes;
//     bool more = a->ReadMember(m, archive::D64ListingBytes, bytes);  // a prefix
//     a->ReadMember(m, bytes);                                          // all of it
//     MemorySource image(bytes);                                        // for the readers
//   }
//
// Every fault throws ArchiveError, whose text names the archive and the
// member (a read error of the file as well). An archive is used by one
// thread at a time. A member's name is text to show, never a path: it may
// hold "..", a drive letter, a backslash or control characters. The
// container formats are read here; inflate and CRC-32 are zlib's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/Geometry.h"
#include "image/ImageSource.h"

namespace archive {

// The largest image a supported format can have: a D82 (154 tracks, 4166
// sectors of 256 bytes) with its 4166 error bytes. The others stay below
// it: a D64 of 42 tracks with error bytes is 206114 bytes, a D71 351062, a
// D81 822400, a D80 533248, a G64 of 84 half-tracks of 7928 bytes with its
// tables 666804. A member is inflated no further than this, so that no
// archive, however small, makes a larger allocation or a longer wait.
inline constexpr std::size_t MaxImageBytes = std::size_t{MaxDiskSectors} * (SectorBytes + 1);
static_assert(MaxImageBytes == 1070662);

// How much of an image its listing needs, for a prefix read: a D64 up to
// the end of track 18 (its 19 sectors from offset 91392), a D71 up to the
// end of 53/0 (the BAM of the second side, its 683 sectors of side one
// first), a D81 up to the end of track 40 (40 tracks of 40 sectors).
inline constexpr std::size_t D64ListingBytes = D64Geometry.SectorOffset(19, 0);
inline constexpr std::size_t D71ListingBytes = (683 + 357 + 1) * 256;
inline constexpr std::size_t D81ListingBytes = 40 * 40 * 256;
static_assert(D64ListingBytes == 96256 && D71ListingBytes == 266496 && D81ListingBytes == 409600);

// A fault of an archive or of one of its members. what() is the text for
// the error box: "pack.zip: GAME.d64: wrong CRC-32 (...)", or "pack.zip:
// ..." for the archive as a whole. The member's name is shown there with
// control characters as visible symbols (PathText's rule), so that no name
// can clear or retitle a terminal; Member() gives it as it is.
class ArchiveError : public std::runtime_error {
 public:
  ArchiveError(const std::string& archive, const std::string& member, const std::string& reason);
  const std::string& Archive() const { return archive_; }  // the archive's file name
  const std::string& Member() const { return member_; }    // the member's name; empty for the archive
  const std::string& Reason() const { return reason_; }    // what is wrong, without the names

 private:
  std::string archive_, member_, reason_;
};

// One member, as the archive's directory describes it.
struct Member {
  std::size_t index = 0;       // its place in Members()
  std::string name;            // UTF-8 text, the full name with its folders ("sub/GAME.d64"): a label only
  std::uint64_t size = 0;      // as stated: bytes once inflated (a gzip: its trailer's size, modulo 2^32)
  std::uint64_t packedSize = 0;  // as stated: bytes in the archive
  std::uint32_t crc = 0;       // CRC-32 of the inflated bytes, as stated
  std::uint16_t method = 0;    // 0 stored, 8 deflated; any other cannot be read
  bool encrypted = false;      // cannot be read either
  bool folder = false;         // a folder's own entry (its name ends in '/'): no image
};

class Archive {
 public:
  virtual ~Archive() = default;
  // The archive's file name (the last part of its path), as errors name it.
  const std::string& Name() const { return name_; }
  // Every member in the archive's order (a zip's central directory; a
  // gzip has one). Sort them for showing.
  const std::vector<Member>& Members() const { return members_; }
  // Whether a member's stated size is its size (a zip's, checked when it
  // is read whole), not only a hint (a gzip's trailer, modulo 2^32, of its
  // last part alone).
  bool StatesExactSizes() const { return exactSizes_; }

  // The member's first bytes, up to maxBytes and never more than
  // MaxImageBytes, into `out`; true when the member goes on past them.
  // When the whole member arrives (it is no longer than both), its stated
  // size and its CRC-32 are checked as well.
  bool ReadMember(const Member& member, std::size_t maxBytes, std::vector<std::uint8_t>& out);
  // The whole member; one longer than MaxImageBytes is no image and fails.
  void ReadMember(const Member& member, std::vector<std::uint8_t>& out);

 protected:
  Archive(ImageSource& source, std::string name) : source_(source), name_(std::move(name)) {}
  // Reads as ReadMember says, with maxBytes already at most MaxImageBytes.
  virtual bool Read(const Member& member, std::size_t maxBytes, std::vector<std::uint8_t>& out) = 0;
  [[noreturn]] void Fail(const std::string& reason) const;
  [[noreturn]] void Fail(const Member& member, const std::string& reason) const;

  ImageSource& source_;
  std::string name_;
  std::vector<Member> members_;
  bool exactSizes_ = false;  // the stated sizes are those of the members (a zip's), not a hint (a gzip's)

 private:
  friend std::unique_ptr<Archive> OpenArchive(const std::string& path, ListedType kind);
  std::unique_ptr<FileSource> file_;  // the file of an archive opened by its path
};

// Opens an archive by its first bytes: a gzip (1F 8B), else a zip. A fault
// of the archive as a whole throws ArchiveError. The archive of a path keeps
// its file open as long as it lives, and a file that cannot be opened fails
// as InFile does (EInOutError); it is named by the path's last part. An
// archive of another source (bytes in memory) reads it as long as it lives,
// by the name given.
std::unique_ptr<Archive> OpenArchive(const std::string& path, ListedType kind = ListedType::Unknown);
std::unique_ptr<Archive> OpenArchive(ImageSource& source, const std::string& name);

// Whether a file name is one of an archive: .zip, .gz, .d6z, .d7z or .d8z
// in any letter case.
bool IsArchiveName(std::string_view name);

// The last part of a path: after its last '/' (on Windows also '\').
std::string LastPathName(std::string_view path);

}  // namespace archive
