#include "tools/ArchiveMembers.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "image/Formats.h"
#include "rtl/Errors.h"
#include "rtl/FileIO.h"
#include "rtl/Folder.h"

// The path's last name ends as the path does: no archive's extension holds a
// separator. Asked of every image the walk lists, so no name is cut out.
bool IsArchivePath(std::string_view path) { return archive::IsArchiveName(path); }

namespace {
std::string_view LastName(const std::string& name) { return std::string_view(name).substr(name.rfind('/') + 1); }
}  // namespace

bool IsNestedArchive(const archive::Member& member) { return archive::IsArchiveName(LastName(member.name)); }

std::unique_ptr<archive::Archive> OpenWalkedArchive(const std::string& openPath, ListedType kind, std::string& error) {
  try {
    return archive::OpenArchive(openPath, kind);
  } catch (const archive::ArchiveError& e) {
    error = ErrorBoxText(e.Reason());
  } catch (const std::exception& e) {
    error = ErrorBoxText(e.what());
  }
  return nullptr;
}

bool IsWalkedFileName(std::string_view name) { return IsImageName(name) || archive::IsArchiveName(name); }

bool IsMemberImage(const archive::Member& member) { return IsImageName(LastName(member.name)); }

void ImageMembers(const archive::Archive& archive, std::vector<const archive::Member*>& members) {
  members.clear();
  struct Keyed {
    std::string key;
    const archive::Member* member;
  };
  std::vector<Keyed> keyed;
  for (const archive::Member& m : archive.Members()) {
    if (m.folder) continue;
    const std::string_view last = LastName(m.name);
    if (IsImageName(last) || archive::IsArchiveName(last)) keyed.push_back({NameSortKey(m.name), &m});
  }
  // The walk's order (NameSortKey), the same name in another letter case by its bytes.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.member->name < b.member->name;
  });
  members.reserve(keyed.size());
  for (const Keyed& k : keyed) members.push_back(k.member);
}

bool SplitMemberPath(const std::string& path, std::string& archivePath, std::string& member) {
  // Each '/' (on Windows also '\') from the left: the first part before it
  // that is an archive file ends the file's path.
  for (std::size_t at = path.find_first_of(
#ifdef _WIN32
           "/\\"
#else
           "/"
#endif
       );
       at != std::string::npos && at + 1 < path.size(); at = path.find_first_of(
#ifdef _WIN32
                                                         "/\\",
#else
                                                         "/",
#endif
                                                         at + 1)) {
    const std::string head = path.substr(0, at);
    if (!IsArchivePath(head) || IsFolder(head)) continue;
    try {
      FileSource file(head);  // there, and a file that opens
    } catch (const std::exception&) {
      continue;
    }
    archivePath = head;
    member = path.substr(at + 1);
#ifdef _WIN32
    std::replace(member.begin(), member.end(), '\\', '/');  // as a zip names its folders
#endif
    return true;
  }
  return false;
}

std::string MemberPath(const std::string& archivePath, const archive::Member& member) {
  return archivePath + "/" + member.name;
}

const archive::Member* FindMember(const archive::Archive& archive, const std::string& name) {
  for (const archive::Member& m : archive.Members())
    if (!m.folder && m.name == name) return &m;
  return nullptr;
}

std::size_t ListingPrefix(std::string_view name) {
  switch (FormatOfName(name).value_or(ImageFormat::D64)) {
    case ImageFormat::D64: return archive::D64ListingBytes;
    default: return archive::MaxImageBytes;
  }
}

MemberSource::MemberSource(archive::Archive& archive, const archive::Member& member, std::size_t prefix)
    : archive_(archive), member_(member) {
  // A member stated larger than any image is none, though its first bytes
  // would do for a listing (a gzip's stated size is at most the real one).
  if (member.size > archive::MaxImageBytes)
    throw archive::ArchiveError(archive.Name(), member.name,
                                "larger than any image (" + std::to_string(member.size) + " bytes)");
  whole_ = !archive_.ReadMember(member_, prefix, bytes_);
}

void MemberSource::ReadWhole() {
  if (whole_) return;
  archive_.ReadMember(member_, bytes_);
  whole_ = true;
}

std::size_t MemberSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
  if (n == 0) return 0;
  if (offset + n > bytes_.size()) ReadWhole();
  if (offset >= bytes_.size()) return 0;
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return got;
}

std::uint64_t MemberSource::Size() {
  ReadWhole();
  return bytes_.size();
}
