// Windows backend of the folder listing and of the name sort key. Names
// come from the wide calls, so no name outside the ANSI code page is lost
// or merged with another.
#include <windows.h>

#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "rtl/Unicode.h"

void FindFilesInBatches(const std::string& pattern, std::size_t batch, const NameBatch& each) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  try {
    do {
      const wchar_t* name = data.cFileName;
      if (!(name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))) {
        names.push_back(NarrowPath(name));
        if (names.size() >= batch) {
          each(std::move(names));
          names.clear();
        }
      }
    } while (FindNextFileW(find, &data));
  } catch (...) {
    FindClose(find);
    throw;
  }
  FindClose(find);
  if (!names.empty()) each(std::move(names));
}

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> names;
  FindFilesInBatches(pattern, static_cast<std::size_t>(-1), [&names](std::vector<std::string>&& all) { names = std::move(all); });
  return names;
}

namespace {
// Appends the locale's sort key of the text, without its terminating zero;
// nothing when the locale refuses the text. Keys of most names fit the
// buffer on the stack; a longer one is asked for at its size.
void AppendLocaleKey(std::wstring_view text, DWORD flags, std::string& keys) {
  const int length = static_cast<int>(text.size());
  BYTE small[512];
  int size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), length, reinterpret_cast<LPWSTR>(small),
                          sizeof small);
  const std::size_t at = keys.size();
  if (size > 0) {
    keys.append(reinterpret_cast<const char*>(small), static_cast<std::size_t>(size));
  } else {
    size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), length, nullptr, 0);
    if (size <= 0) return;
    std::string key(static_cast<std::size_t>(size), '\0');
    size = LCMapStringW(LOCALE_USER_DEFAULT, flags, text.data(), length, reinterpret_cast<LPWSTR>(key.data()), size);
    if (size <= 0) return;
    keys.append(key, 0, static_cast<std::size_t>(size));
  }
  while (keys.size() > at && keys.back() == '\0') keys.pop_back();  // the terminator orders nothing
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
void AppendNameSortKey(const std::string& name, std::string& keys) {
  if (name.empty()) {
    keys.push_back('\0');
    return;
  }
  // The name in UTF-16, on the stack unless it is longer than names get.
  wchar_t stack[MAX_PATH];
  std::wstring heap;
  wchar_t* wide = stack;
  if (name.size() > MAX_PATH) {
    heap.resize(name.size());
    wide = heap.data();
  }
  const std::size_t units = WidePath(name, wide);
  AppendLocaleKey({wide, units}, LCMAP_SORTKEY | NORM_IGNORECASE, keys);

  // Upper case in place: by hand for ASCII, which most names are, by the
  // system for the rest.
  bool ascii = true;
  for (std::size_t i = 0; i < units; ++i) {
    wchar_t& unit = wide[i];
    if (unit >= 0x80) {
      ascii = false;
      break;
    }
    if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
  }
  std::wstring upper;
  if (!ascii) {
    upper.resize(units);
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide, static_cast<int>(units), upper.data(),
                     static_cast<int>(units)) == static_cast<int>(units))
      wide = upper.data();
  }
  const std::size_t at = keys.size();
  keys.resize(at + 1 + 2 * units);  // the zero, then two bytes a unit
  char* out = keys.data() + at;
  *out++ = '\0';
  for (std::size_t i = 0; i < units; ++i) {  // big-endian: byte order is unit order
    *out++ = static_cast<char>(wide[i] >> 8);
    *out++ = static_cast<char>(wide[i] & 0xFF);
  }
}

std::string NameSortKey(const std::string& name) {
  std::string key;
  AppendNameSortKey(name, key);
  return key;
}

namespace {
[[noreturn]] void RaiseFolderError(DWORD code) { throw EInOutError(code ? static_cast<int>(code) : ioAccessDenied); }

bool IsDots(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Calls `each` with the find data of every entry the search finds; a search
// that matches nothing is no failure.
template <class Each>
void Search(const std::wstring& pattern, FINDEX_SEARCH_OPS ops, Each each) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, ops, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return;  // nothing matched
    RaiseFolderError(code);
  }
  do {
    if (!IsDots(data.cFileName)) each(data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}
}  // namespace

bool IsFolder(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ListFolder(const std::string& path, const std::string& pattern, bool subfolders, FolderEntries& out) {
  out.images.clear();
  out.folders.clear();
  const std::wstring folder = WidePath(path);
  // The identity of the folder where its path leads, through links and
  // junctions: only its attributes are asked for.
  HANDLE h = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseFolderError(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(h, &info);
  const DWORD code = GetLastError();
  CloseHandle(h);
  if (!known) RaiseFolderError(code);
  out.id = {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};

  std::wstring base = folder;
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/' && base.back() != L':') base += L'\\';
  // The images by the system's own match of the pattern, as FindFiles does.
  Search(base + WidePath(pattern), FindExSearchNameMatch, [&](const WIN32_FIND_DATAW& data) {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.images.push_back(NarrowPath(data.cFileName));
  });
  if (subfolders)
    Search(base + L"*", FindExSearchLimitToDirectories, [&](const WIN32_FIND_DATAW& data) {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out.folders.push_back(NarrowPath(data.cFileName));
    });
}

std::string JoinFolderPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  const char last = path.back();
  if (last != '\\' && last != '/' && !(last == ':' && path.size() == 2)) path += '\\';
  path += name;
  return path;
}
