#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "rtl/Ascii.h"
#include "rtl/Unicode.h"
#include "tools/OutFolder.h"

OutFolder::~OutFolder() { Close(); }

void OutFolder::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::string JoinOutPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::size_t OutNameAt(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string NameKey(const std::string& name) {
  // The C library's UTF-8 locale has the Unicode case table whatever the
  // user's locale is; without it, ASCII's.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string key;
  key.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Utf8SequenceLength(name, at);
    if (length <= 1) {  // ASCII, or a byte that starts no character: as it is
      key += AsciiUpper(name[at++]);
      continue;
    }
    char32_t c = Utf8CodePoint(name, at, length);
    // Windows' table has one entry for each 16-bit unit: the characters
    // beyond them keep their case.
    if (utf8 && c < 0x10000) {
      const auto upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
      if (upper < 0x10000) c = upper;
    }
    const Utf8Char u = EncodeUtf8(c);
    key.append(u.bytes, u.size);
    at += length;
  }
  return key;
}

bool OutFolder::Open(const std::string& path, std::string& error) {
  Close();
  path_ = path;
  std::error_code ec;
  std::filesystem::create_directories(path.empty() ? "." : path, ec);
  fd_ = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error = ec ? ec.message() : std::strerror(errno);
    return false;
  }
  return true;
}

bool OutFolder::OpenSub(const OutFolder& parent, const std::string& name, std::string& error) {
  Close();
  path_ = JoinOutPath(parent.path_, name);
  if (mkdirat(parent.fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
    error = std::strerror(errno);
    return false;
  }
  // Not through a link: whatever stands there must be a folder itself.
  fd_ = openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    error = errno == ELOOP || errno == ENOTDIR ? "not a folder" : std::strerror(errno);
    return false;
  }
  return true;
}

OutFolder::Made OutFolder::WriteNew(const std::string& name, const void* bytes, std::size_t n, std::string& error) {
  // O_EXCL: an existing file, or a link of any kind, is never opened.
  const int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Made::Exists;
    error = std::strerror(errno);
    return Made::Failed;
  }
  const char* at = static_cast<const char*>(bytes);
  // A file cut short (a full disk) would pass for the whole one, and stand
  // in the way of the next run: it goes again.
  const auto fail = [&](int code) {
    error = std::strerror(code);
    unlinkat(fd_, name.c_str(), 0);
    return Made::Failed;
  };
  while (n > 0) {
    const ssize_t wrote = write(fd, at, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int code = wrote < 0 ? errno : ENOSPC;
      close(fd);
      return fail(code);
    }
    at += wrote;
    n -= static_cast<std::size_t>(wrote);
  }
  if (close(fd) != 0) return fail(errno);
  return Made::Written;
}
