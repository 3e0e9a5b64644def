// Windows backend: names go to the wide calls, so every file name works
// whatever the ANSI code page; the failure codes are GetLastError's.
#include <windows.h>

#include "rtl/FileIO.h"
#include "rtl/Unicode.h"

namespace {
[[noreturn]] void RaiseLastError() {
  DWORD code = GetLastError();
  throw EInOutError(code ? static_cast<int>(code) : ioAccessDenied);
}
}  // namespace

InFile::InFile(const std::string& path) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  // A pipe or a console would wait for a writer or a person for ever: only
  // files on a disk are read, as a folder is refused by the open itself.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    throw EInOutError(ioAccessDenied);
  }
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

std::size_t InFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
  // A read with an offset of its own: the file position is the system's
  // business then, and nothing here relies on it afterwards.
  std::size_t total = 0;
  while (total < n) {
    OVERLAPPED at{};
    const std::uint64_t where = offset + total;
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), static_cast<char*>(buffer) + total, static_cast<DWORD>(n - total),
                  &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      RaiseLastError();
    }
    if (got == 0) break;
    total += got;
  }
  return total;
}

std::uint64_t InFile::Size() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) RaiseLastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

void ChangeDirectory(const std::string& dir) {
  if (!SetCurrentDirectoryW(WidePath(dir).c_str())) RaiseLastError();
}

std::string CurrentDirectory() {
  // The size asked for first includes the terminating zero; the folder may
  // be longer than MAX_PATH.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) RaiseLastError();
    if (n < buffer.size()) {
      buffer.resize(n);
      return NarrowPath(buffer);
    }
    buffer.assign(n, L'\0');
  }
}
