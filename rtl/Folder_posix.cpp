// POSIX backend of the folder listing and of the name sort key, for the
// native tests and tools. Only patterns of literal characters, '*' and '?'
// are understood, which is all the viewer uses ("*.d64").
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <string_view>

#include "rtl/Ascii.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"

namespace {
// Wildcard match ignoring ASCII case: '*' takes any run, '?' any one character.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
}  // namespace

namespace {
class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() { closedir(dir_); }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

// The next entry, or null at the end; raises EInOutError when the folder
// cannot be read on.
const dirent* NextEntry(DIR* dir) {
  errno = 0;
  const dirent* entry = readdir(dir);
  if (!entry && errno != 0) throw EInOutError(FolderCodeFromErrno(errno));
  return entry;
}

// A folder removed while it is open still reads, as an empty one: it is
// gone all the same, as Windows would say.
void CheckNotRemoved(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) throw EInOutError(FolderCodeFromErrno(errno));
  if (st.st_nlink == 0) throw EInOutError(ioInvalidFilename);
}
}  // namespace

void FindFilesInBatches(const std::string& pattern, std::size_t batch, const NameBatch& each) {
  // The folder the pattern names before its last part, or the current one.
  const std::size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
  const std::string_view mask = slash == std::string::npos ? std::string_view(pattern)
                                                           : std::string_view(pattern).substr(slash + 1);
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) throw EInOutError(FolderCodeFromErrno(errno));
  DirCloser closer(dir);
  CheckNotRemoved(dirfd(dir));
  while (const dirent* entry = NextEntry(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (Matches(mask, name)) {
      names.emplace_back(name);
      if (names.size() >= batch) {
        each(std::move(names));
        names.clear();
      }
    }
  }
  if (!names.empty()) each(std::move(names));
}

void AppendNameSortKey(const std::string& name, std::string& keys) {
  // Made in place: the walk makes one for every name of every folder.
  const std::size_t at = keys.size();
  keys.resize(at + name.size());
  char* key = keys.data() + at;
  for (std::size_t i = 0; i < name.size(); ++i) key[i] = AsciiLower(name[i]);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names are always taken exactly here.
bool IsExactFolder(const std::string& path) { return IsFolder(path); }

namespace {
DIR* Dir(void* dir) { return static_cast<DIR*>(dir); }

DIR* OpenDir(int at, const char* path) {
  const int fd = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EInOutError(FolderCodeFromErrno(errno));
  DIR* dir = fdopendir(fd);
  if (!dir) {
    const int err = errno;
    close(fd);
    throw EInOutError(FolderCodeFromErrno(err));
  }
  return dir;
}

FolderId IdOf(DIR* dir) {
  try {
    return DescriptorIdentity(dirfd(dir));
  } catch (...) {
    closedir(dir);
    throw;
  }
}
}  // namespace

OpenFolder::OpenFolder(const std::string& path) {
  DIR* dir = OpenDir(AT_FDCWD, path.empty() ? "" : path.c_str());
  id_ = IdOf(dir);
  dir_ = dir;
}

OpenFolder::OpenFolder(const OpenFolder& parent, const std::string& name) {
  DIR* dir = OpenDir(dirfd(Dir(parent.dir_)), name.c_str());
  id_ = IdOf(dir);
  dir_ = dir;
}

OpenFolder::~OpenFolder() { closedir(Dir(dir_)); }

void OpenFolder::List(const std::string& pattern, bool subfolders, FolderEntries& out) {
  out.images.clear();
  out.imageKinds.clear();
  out.folders.clear();
  DIR* dir = Dir(dir_);
  rewinddir(dir);
  const int fd = dirfd(dir);
  CheckNotRemoved(fd);
  struct stat st {};
  while (const dirent* entry = NextEntry(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool matches = Matches(pattern, name);
    if (!matches && !subfolders) continue;
    // The entry's own type where the file system tells it; a link, or an
    // entry of unknown type, is looked up where it leads (a link that leads
    // nowhere is no folder). Nothing is opened.
    bool folder = false, regular = false;
    switch (entry->d_type) {
      case DT_DIR: folder = true; break;
      case DT_REG: regular = true; break;
      case DT_LNK:
      case DT_UNKNOWN:
        if (fstatat(fd, entry->d_name, &st, 0) == 0) {
          folder = S_ISDIR(st.st_mode);
          regular = S_ISREG(st.st_mode);
        }
        break;
      default: break;
    }
    if (folder) {
      if (subfolders) out.folders.emplace_back(name);
    } else if (matches) {
      out.images.emplace_back(name);
      out.imageKinds.push_back(regular ? ListedType::Regular : ListedType::Unknown);
    }
  }
}

void OpenFolder::Enter() {
  if (fchdir(dirfd(Dir(dir_))) != 0) throw EInOutError(FolderCodeFromErrno(errno));
}

std::string OpenFolder::EntryPath(const std::string& name) const { return name; }

CurrentDirectoryKeeper::CurrentDirectoryKeeper() {
#ifdef O_PATH
  fd_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  fd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

CurrentDirectoryKeeper::~CurrentDirectoryKeeper() {
  if (fd_ < 0) return;
  if (fchdir(fd_) != 0) {
    // Nothing is left to do: the folder it was has gone.
  }
  close(fd_);
}

std::string JoinFolderPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}
