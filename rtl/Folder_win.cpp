// Windows backend of the folder listing and of the name sort key.
#include <windows.h>

#include "rtl/Folder.h"

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const char* name = data.cFileName;
    if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) names.emplace_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

// The sort key orders exactly as CompareStringA with NORM_IGNORECASE does in
// the same locale, and comparing two keys is a plain byte comparison: sorting
// a large folder computes one key per name instead of calling the locale per
// comparison.
std::string NameSortKey(const std::string& name) {
  if (name.empty()) return {};
  constexpr DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(name.size());
  char small[512];
  int size = LCMapStringA(LOCALE_USER_DEFAULT, flags, name.data(), length, small, sizeof small);
  std::string key;
  if (size > 0) {
    key.assign(small, static_cast<std::size_t>(size));
  } else {
    size = LCMapStringA(LOCALE_USER_DEFAULT, flags, name.data(), length, nullptr, 0);
    if (size <= 0) return name;  // the locale refused the text: order it by its bytes
    key.resize(static_cast<std::size_t>(size));
    size = LCMapStringA(LOCALE_USER_DEFAULT, flags, name.data(), length, key.data(), size);
    if (size <= 0) return name;
    key.resize(static_cast<std::size_t>(size));
  }
  while (!key.empty() && key.back() == '\0') key.pop_back();  // the terminator orders nothing
  return key;
}
