// Our runtime's file routines: read-only access to a file, and the process's
// current directory. Every failure raises EInOutError at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/Errors.h"

// A file open for reading. Others may keep reading and writing it meanwhile:
// it is never locked and never changed. Closed when the object ends.
class InFile {
 public:
  explicit InFile(const std::string& path);  // trailing spaces of the name are ignored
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
