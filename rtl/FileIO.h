// Our runtime's file routines: read-only access to a file, and the process's
// current directory. Every failure raises EInOutError at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/Errors.h"

// What the opener already knows of a file: nothing, or that a folder
// listing has just named it a regular file (natively, the entry's type that
// readdir gives without a look at the file).
enum class ListedType : std::uint8_t { Unknown, Regular };

// A file open for reading. Others may keep reading and writing it meanwhile:
// it is never locked and never changed. Closed when the object ends.
class InFile {
 public:
  // The name is taken exactly as given: a trailing dot or space is part of it.
  // Only a regular file opens: anything else fails with "File access
  // denied" without waiting for a writer or a device. For a file known
  // as Regular the native backend leaves out that check, one system call;
  // should the entry have become something else since it was listed, its
  // first read fails the same way at once (a FIFO or a folder cannot be
  // read at an offset).
  explicit InFile(const std::string& path, ListedType kind = ListedType::Unknown);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  // Moves to an absolute offset; past the end is not a failure by itself.
  void Seek(std::uint32_t offset);
  // Reads up to n bytes and returns how many arrived (fewer only at the end).
  std::size_t ReadSome(void* buffer, std::size_t n);
  // Reads exactly n bytes; a short read fails with "Read beyond end of file".
  void ReadExact(void* buffer, std::size_t n);
  // Reads up to n bytes at an absolute offset in one system call where the
  // system allows, without moving the file position, and returns how many
  // arrived (fewer only at the end of the file).
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n);
  // The file's length in bytes.
  std::uint64_t Size();

 private:
  void* handle_;  // HANDLE on Windows, a descriptor cast to a pointer elsewhere
};

void ChangeDirectory(const std::string& dir);
std::string CurrentDirectory();

#ifdef _WIN32
// The path in the form Windows takes exactly as written: the full path after
// "\\?\", so that the Win32 path rules change nothing in the name (they drop
// a trailing dot or space, which names another file). The folders on the way
// are resolved by those rules (forward slashes, "..", a drive's current
// directory); a path already in that form stays as it is.
std::wstring ExactWidePath(const std::string& path);
// An image path as the system finds it: a full path, backslashes between its
// parts, short (8.3) names made long. A name that exists exactly as written
// keeps its trailing dots and spaces; else the Win32 rules take them away, as
// every other program on the system would. Gives whether something exists at
// the resolved path; the path is left as it was when it cannot be resolved.
bool ResolvePath(std::string& path);
#endif
