// Windows backend of the folder listing and of the name sort key. Names
// come from the wide calls, so no name outside the ANSI code page is lost
// or merged with another.
#include <windows.h>

#include "rtl/Folder.h"
#include "rtl/Unicode.h"

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const wchar_t* name = data.cFileName;
    if (!(name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))))
      names.push_back(NarrowPath(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

namespace {
// The locale's sort key of the text, without its terminating zero; empty
// when the locale refuses the text. Keys of most names fit the first
// buffer; a longer one is asked for at its size.
std::string LocaleKey(const std::wstring& text, DWORD flags) {
  const int length = static_cast<int>(text.size());
  BYTE small[512];
  int size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), length, reinterpret_cast<LPWSTR>(small),
                          sizeof small);
  std::string key;
  if (size > 0) {
    key.assign(reinterpret_cast<const char*>(small), static_cast<std::size_t>(size));
  } else {
    size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), length, nullptr, 0);
    if (size <= 0) return {};
    key.resize(static_cast<std::size_t>(size));
    size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), length, reinterpret_cast<LPWSTR>(key.data()), size);
    if (size <= 0) return {};
    key.resize(static_cast<std::size_t>(size));
  }
  while (!key.empty() && key.back() == '\0') key.pop_back();  // the terminator orders nothing
  return key;
}
}  // namespace

// The locale's sort key orders exactly as CompareStringW with
// NORM_IGNORECASE does in the same locale, and comparing two keys is a
// plain byte comparison: sorting a large folder computes one key per name
// instead of calling the locale per comparison.
//
// The locale calls some different names equal: it ignores some characters
// altogether, and it may weigh a ligature as its letters. Such names are
// different files, so after a zero byte the key goes on with the name in
// upper case: names that differ only in letter case still get one key, and
// every other name stays apart, in the locale's order first.
std::string NameSortKey(const std::string& name) {
  if (name.empty()) return std::string(1, '\0');
  const std::wstring wide = WidePath(name);
  std::string key = LocaleKey(wide, LCMAP_SORTKEY | NORM_IGNORECASE);
  key += '\0';

  std::wstring upper(wide.size(), L'\0');
  const int n = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                             upper.data(), static_cast<int>(upper.size()));
  if (n > 0) upper.resize(static_cast<std::size_t>(n)); else upper = wide;
  for (wchar_t unit : upper) {  // big-endian: byte order is unit order
    key += static_cast<char>(unit >> 8);
    key += static_cast<char>(unit & 0xFF);
  }
  return key;
}
