#include "win/SystemFunction.h"

#include <string>

namespace win {

namespace {
FARPROC Kernel32Function(const char* name) { return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name); }

// The search flags of LoadLibraryEx came with SetDefaultDllDirectories and
// AddDllDirectory; where these are missing the flags are refused.
bool SearchFlagsKnown() {
  static const bool known = Kernel32Function("AddDllDirectory") != nullptr;
  return known;
}
}  // namespace

void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  if (const auto set = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
          reinterpret_cast<void*>(Kernel32Function("SetDefaultDllDirectories"))))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Where that is not available, at least the current folder (the user's
  // images) leaves the search.
  using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);
  if (!SearchFlagsKnown())
    if (const auto setDll = reinterpret_cast<SetDllDirectoryFunction>(
            reinterpret_cast<void*>(Kernel32Function("SetDllDirectoryW"))))
      setDll(L"");
}

HMODULE LoadSystemLibrary(const char* dll) {
  const std::wstring name(dll, dll + std::char_traits<char>::length(dll));  // system names are ASCII
  if (SearchFlagsKnown()) return LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // By its full path; what it imports is then looked for beside it first.
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, n) + L"\\" + name;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadOnDemandLibrary(const char* dll) {
  // The file dialog's drawing loads msimg32 late (seen under Wine, whose
  // late loads pass over the system-folder-only setting).
  static const bool lateLoadsReady = [] {
    for (const char* late : {"msimg32.dll"}) LoadSystemLibrary(late);
    return true;
  }();
  (void)lateLoadsReady;
  return LoadSystemLibrary(dll);
}

}  // namespace win
