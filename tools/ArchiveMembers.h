// Images inside archives, as the lister meets them: in a walk (an archive is
// listed in its folder's name order, its image members in their own), named
// on the command line, or named by a path through an archive
// ("dir/pack.zip/sub/GAME.d64"). A member's name is a label: it is joined to
// the archive's path for showing, never opened as a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Archive.h"
#include "image/ImageSource.h"

// Whether a member is an image by its name (IsImageName).
bool IsMemberImage(const archive::Member& member);

// Whether the file name (the last part of a path) is one of an archive.
bool IsArchivePath(std::string_view path);

// Opens the archive a walk meets at `openPath` (shown as `path`); null, with
// the error text to show for it in `error`, when it cannot be read.
std::unique_ptr<archive::Archive> OpenWalkedArchive(const std::string& openPath, ListedType kind, std::string& error);

// The members of `archive` a walk lists: those whose names are of images
// or of archives (which are not opened, but reported: see IsNestedArchive),
// folders' own entries and other files left out, in the walk's name order.
void ImageMembers(const archive::Archive& archive, std::vector<const archive::Member*>& members);
// Whether the member is an archive itself.
bool IsNestedArchive(const archive::Member& member);
// Whether a folder's entry is one the walk visits: an image or an archive.
bool IsWalkedFileName(std::string_view name);

// A path that leads through an archive: "dir/pack.zip/sub/GAME.d64" is the
// member "sub/GAME.d64" of the file "dir/pack.zip". False when no part of
// the path before its last is an archive file that is there.
bool SplitMemberPath(const std::string& path, std::string& archivePath, std::string& member);

// The path a member is shown by: the archive's path, '/', the member's name.
std::string MemberPath(const std::string& archivePath, const archive::Member& member);

// The member of `archive` named exactly `name`, or null.
const archive::Member* FindMember(const archive::Archive& archive, const std::string& name);

// A member as an image for the readers: only its first `prefix` bytes are
// inflated at first (as much as a listing needs); a read past them, or a
// question of its size, inflates the rest. A member stated larger than
// any image fails at once. Faults raise ArchiveError.
class MemberSource final : public ImageSource {
 public:
  MemberSource(archive::Archive& archive, const archive::Member& member, std::size_t prefix);
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override;
  std::uint64_t Size() override;

 private:
  void ReadWhole();
  archive::Archive& archive_;
  const archive::Member& member_;
  std::vector<std::uint8_t> bytes_;
  bool whole_ = false;
};

// How much of the member named `name` a listing needs at first (by its
// format: a D71's or a D81's directory lies further in than a D64's). The
// formats whose size is checked before their reading (every one but D64
// and G64) are read whole.
std::size_t ListingPrefix(std::string_view name);
