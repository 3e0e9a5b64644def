// The folder functions that are the same on every platform, made of each
// platform's own parts (Folder_posix.cpp, Folder_win.cpp).
#include "rtl/Folder.h"

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> names;
  FindFilesInBatches(pattern, static_cast<std::size_t>(-1), [&names](std::vector<std::string>&& all) { names = std::move(all); });
  return names;
}

std::string NameSortKey(const std::string& name) {
  std::string key;
  AppendNameSortKey(name, key);
  return key;
}
