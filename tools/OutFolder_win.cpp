// Wide calls throughout, so that every name is written as it is. Each
// folder is held by a handle, and what is made in it is made through that
// handle (NtCreateFile with it as the root of a relative name, as openat
// does natively): no path is walked again, so a folder swapped for a link
// or a junction while the run goes on leads nowhere. The handles are opened
// without FILE_SHARE_DELETE, so the folders cannot be moved or removed
// meanwhile either.
#include <windows.h>
#include <winternl.h>

#include <string>

#include "rtl/Ascii.h"
#include "rtl/FileIO.h"
#include "rtl/Errors.h"
#include "rtl/Unicode.h"
#include "tools/OutFolder.h"

namespace {
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);  // STATUS_OBJECT_NAME_COLLISION
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);  // STATUS_NOT_A_DIRECTORY

std::string SystemMessage(DWORD code) { return SystemErrorText(code); }

std::string StatusMessage(NTSTATUS status) { return SystemMessage(RtlNtStatusToDosError(status)); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Whether a part of the path ends in a space or a dot, which Win32 would
// take off ("out " names "out"); "." and ".." are parts of their own. A
// path in the \\?\ form is taken as it stands.
bool HasPartWindowsDrops(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return false;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !IsSeparator(path[at])) continue;
    const std::wstring_view part(path.data() + start, at - start);
    if (!part.empty() && part != L"." && part != L".." && (part.back() == L' ' || part.back() == L'.')) return true;
    start = at + 1;
  }
  return false;
}

// Where the folders that can be made begin in a path of the \\?\ form: after
// the drive (\\?\C:\) or the share (\\?\UNC\server\share\).
std::size_t RootLength(const std::wstring& path) {
  std::size_t at = 4;  // past the prefix
  int parts = path.compare(at, 4, L"UNC\\") == 0 ? 3 : 1;
  for (; parts > 0 && at < path.size(); --parts) {
    const std::size_t separator = path.find(L'\\', at);
    if (separator == std::wstring::npos) return path.size();
    at = separator + 1;
  }
  return at;
}

struct RelativeName {
  UNICODE_STRING string;
  OBJECT_ATTRIBUTES attributes;
  RelativeName(HANDLE folder, const std::wstring& name) {
    string.Buffer = const_cast<wchar_t*>(name.c_str());
    string.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    string.MaximumLength = string.Length;
    // Letter case aside, as every Win32 call compares names.
    InitializeObjectAttributes(&attributes, &string, OBJ_CASE_INSENSITIVE, folder, nullptr);
  }
};

// The name `name` in the folder `folder`, opened or made by NtCreateFile;
// the link itself where a link stands (no link is followed).
NTSTATUS OpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                ULONG options, HANDLE& out) {
  RelativeName relative(folder, name);
  IO_STATUS_BLOCK io{};
  out = nullptr;
  return NtCreateFile(&out, access | SYNCHRONIZE, &relative.attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                      disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
}

std::wstring FinalPath(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.assign(n, L'\0');
  }
}

// Whether the folder opened as `name` in `parent` is the one standing there
// under that name. A junction or link is one itself, which the attributes
// tell; a Unix link under Wine is followed all the same and shows no such
// attribute, but its final path is that of the folder it leads to.
bool IsFolderNamed(HANDLE folder, HANDLE parent, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  const std::wstring path = FinalPath(folder), above = FinalPath(parent);
  if (path.empty() || above.empty()) return true;  // a system that cannot tell: the attributes have
  const std::size_t separator = path.find_last_of(L'\\');
  if (separator == std::wstring::npos) return false;
  std::wstring_view parentPart(path.data(), separator);
  std::wstring_view aboveView(above);
  if (!aboveView.empty() && aboveView.back() == L'\\') aboveView.remove_suffix(1);  // a drive's root
  return parentPart == aboveView && NameKey(NarrowPath(path.substr(separator + 1))) == NameKey(name);
}
}  // namespace

OutFolder::~OutFolder() { Close(); }

void OutFolder::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

std::string JoinOutPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

std::size_t OutNameAt(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::string NameKey(const std::string& name) {
  std::wstring wide = WidePath(name);
  bool ascii = true;
  for (wchar_t& unit : wide) {
    if (unit >= 0x80) ascii = false;
    unit = AsciiUpper(unit);
  }
  if (!ascii) {
    std::wstring upper(wide.size(), L'\0');
    const int n = static_cast<int>(wide.size());
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), n, upper.data(), n) == n) wide = upper;
  }
  return NarrowPath(wide);
}

bool OutFolder::Open(const std::string& path, std::string& error) {
  Close();
  path_ = path;
  const std::wstring given = WidePath(path);
  if (HasPartWindowsDrops(given)) {
    error = "a folder name that ends in a space or a dot is not taken, as Windows would drop its end";
    return false;
  }
  // The full path in the \\?\ form: no length limit, and the names as they are.
  const std::wstring full = ExactWidePath(path);
  // Each missing folder on the way; the parts that cannot be made (a drive,
  // a share) are there or not, as the open tells.
  DWORD made = ERROR_SUCCESS;
  for (std::size_t at = RootLength(full); at < full.size(); ++at) {
    if (!IsSeparator(full[at]) && at + 1 < full.size()) continue;
    const std::wstring folder = full.substr(0, IsSeparator(full[at]) ? at : at + 1);
    made = CreateDirectoryW(folder.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
  }
  const HANDLE h = CreateFileW(full.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    error = SystemMessage(made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS ? made : code);
    return false;
  }
  handle_ = h;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = "not a folder";
    Close();
    return false;
  }
  return true;
}

bool OutFolder::OpenSub(const OutFolder& parent, const std::string& name, std::string& error) {
  Close();
  path_ = JoinOutPath(parent.path_, name);
  HANDLE h = nullptr;
  const NTSTATUS status =
      OpenIn(parent.handle_, WidePath(name), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
             FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN_IF, FILE_DIRECTORY_FILE, h);
  if (status < 0) {
    error = status == kNotADirectory ? "not a folder" : StatusMessage(status);
    return false;
  }
  handle_ = h;
  if (!IsFolderNamed(h, parent.handle_, name)) {
    error = "not a folder";
    Close();
    return false;
  }
  return true;
}

OutFolder::Made OutFolder::WriteNew(const std::string& name, const void* bytes, std::size_t n, std::string& error) {
  // FILE_CREATE: an existing file, or a link of any kind, is never opened.
  HANDLE h = nullptr;
  const NTSTATUS status = OpenIn(handle_, WidePath(name), FILE_GENERIC_WRITE | DELETE, 0, FILE_CREATE,
                                 FILE_NON_DIRECTORY_FILE, h);
  if (status == kNameCollision) return Made::Exists;
  if (status < 0) {
    error = StatusMessage(status);
    return Made::Failed;
  }
  // A file cut short (a full disk) would pass for the whole one, and stand
  // in the way of the next run: it goes again.
  const auto fail = [&](DWORD code) {
    error = SystemMessage(code);
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
    CloseHandle(h);
    return Made::Failed;
  };
  const char* at = static_cast<const char*>(bytes);
  while (n > 0) {
    DWORD wrote = 0;
    const DWORD piece = n > (1u << 20) ? (1u << 20) : static_cast<DWORD>(n);
    if (!WriteFile(h, at, piece, &wrote, nullptr) || wrote == 0) return fail(GetLastError());
    at += wrote;
    n -= wrote;
  }
  if (!CloseHandle(h)) {
    error = SystemMessage(GetLastError());
    return Made::Failed;
  }
  return Made::Written;
}
