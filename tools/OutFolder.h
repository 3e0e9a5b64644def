// The folders --extract writes into, and the files it makes there: each
// file is created new (never over an existing one, nor through a link), and
// each folder is one that really is there, made if missing (a link or a
// file in its place is refused), so nothing lands outside the folder named
// on the command line.
#pragma once

#include <cstddef>
#include <string>

class OutFolder {
 public:
  OutFolder() = default;
  ~OutFolder();
  OutFolder(const OutFolder&) = delete;
  OutFolder& operator=(const OutFolder&) = delete;

  // The folder at `path` (UTF-8), made with its parents if missing; false
  // with the reason in `error` when it cannot be. It is held open: the
  // folders and files made in it are made in this very folder, wherever its
  // path leads later.
  bool Open(const std::string& path, std::string& error);
  // The folder `name` inside this one, made if missing.
  bool OpenSub(const OutFolder& parent, const std::string& name, std::string& error);

  enum class Made { Written, Exists, Failed };
  // Writes a new file `name` in the folder with the n bytes. A file that
  // cannot be written whole is removed again (Failed, with the reason).
  Made WriteNew(const std::string& name, const void* bytes, std::size_t n, std::string& error);

  const std::string& Path() const { return path_; }  // UTF-8, for messages

 private:
  void Close();
  std::string path_;
#ifdef _WIN32
  void* handle_ = nullptr;  // the folder's, opened without FILE_SHARE_DELETE: it stays where it is
#else
  int fd_ = -1;
#endif
};

// The path of a name inside a folder, for messages.
std::string JoinOutPath(const std::string& folder, const std::string& name);
// Where the last name of a path starts: after its last separator (on
// Windows a slash, a backslash or a drive's colon), 0 where it has none.
std::size_t OutNameAt(const std::string& path);

// The form in which Windows compares the names of a folder: each 16-bit
// unit upper-cased by the system's invariant upper case (LCMapString), the
// table NTFS compares names by, so that two names with the same key would
// be one file there. Natively the same rule from the C library's Unicode
// case table, so that the names made on Linux can be copied to Windows
// whole.
std::string NameKey(const std::string& name);
