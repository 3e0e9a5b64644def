// Windows backend: the failure codes are GetLastError's.
#include <windows.h>

#include "rtl/FileIO.h"

namespace {
[[noreturn]] void RaiseLastError() {
  DWORD code = GetLastError();
  throw EInOutError(code ? static_cast<int>(code) : ioAccessDenied);
}
}  // namespace

InFile::InFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  handle_ = h;
}

InFile::~InFile() { CloseHandle(static_cast<HANDLE>(handle_)); }

void InFile::Seek(std::uint32_t offset) {
  LONG high = 0;
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(static_cast<HANDLE>(handle_), static_cast<LONG>(offset), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) RaiseLastError();
}

std::size_t InFile::ReadSome(void* buffer, std::size_t n) {
  std::size_t total = 0;
  while (total < n) {
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), static_cast<char*>(buffer) + total,
                  static_cast<DWORD>(n - total), &got, nullptr))
      RaiseLastError();
    if (got == 0) break;
    total += got;
  }
  return total;
}

void ChangeDirectory(const std::string& dir) {
  if (!SetCurrentDirectoryA(dir.c_str())) RaiseLastError();
}

std::string CurrentDirectory() {
  char buf[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  if (n == 0 || n > MAX_PATH) RaiseLastError();
  return std::string(buf, n);
}
