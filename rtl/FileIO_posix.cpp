// POSIX backend, for the native tests and the fuzzer: errno is mapped to the
// codes Windows would give, and trailing spaces of a name are ignored as the
// Windows file system ignores them.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/FileIO.h"

namespace {
std::string WithoutTrailingSpaces(std::string path) {
  while (!path.empty() && path.back() == ' ') path.pop_back();
  return path;
}

bool ParentExists(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  struct stat st {};
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CodeFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: return ParentExists(path) ? ioFileNotFound : ioInvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG: return ioInvalidFilename;
    case EMFILE:
    case ENFILE: return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return ioAccessDenied;
    case ENOSPC: return ioDiskFull;
    default: return err;
  }
}

int Fd(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
}  // namespace

InFile::InFile(const std::string& path) {
  std::string name = WithoutTrailingSpaces(path);
  if (name.empty()) throw EInOutError(ioFileNotFound);
  // A folder opens here but not on Windows; its first read fails with
  // EISDIR, which gives the same "File access denied" before anything is shown.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EInOutError(CodeFromErrno(errno, name));
  handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
}

InFile::~InFile() { close(Fd(handle_)); }

void InFile::Seek(std::uint32_t offset) {
  if (lseek(Fd(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) throw EInOutError(CodeFromErrno(errno, ""));
}

std::size_t InFile::ReadSome(void* buffer, std::size_t n) {
  std::size_t total = 0;
  while (total < n) {
    ssize_t got = read(Fd(handle_), static_cast<char*>(buffer) + total, n - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(CodeFromErrno(errno, ""));
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

void ChangeDirectory(const std::string& dir) {
  std::string name = WithoutTrailingSpaces(dir);
  if (chdir(name.c_str()) != 0) throw EInOutError(CodeFromErrno(errno, name));
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) throw EInOutError(CodeFromErrno(errno, ""));
  return buf;
}
