#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/OutFolder.h"

OutFolder::~OutFolder() { Close(); }

void OutFolder::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::string JoinOutPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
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
  while (n > 0) {
    const ssize_t wrote = write(fd, at, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = std::strerror(wrote < 0 ? errno : ENOSPC);
      close(fd);
      return Made::Failed;
    }
    at += wrote;
    n -= static_cast<std::size_t>(wrote);
  }
  if (close(fd) != 0) {
    error = std::strerror(errno);
    return Made::Failed;
  }
  return Made::Written;
}
