#include "win/SaveDialog.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "rtl/Errors.h"
#include "rtl/FileIO.h"
#include "rtl/Unicode.h"
#include "win/SystemFunction.h"

namespace win {

namespace {
BOOL WINAPI PlatformSaveFileDialog(OPENFILENAMEW* settings) {
  static const auto getSaveFileName = SystemFunction<SaveFileFunction>("comdlg32.dll", "GetSaveFileNameW");
  return getSaveFileName(settings);
}

// A write's failure, in the system's words.
[[noreturn]] void RaiseWriteFailure() {
  const DWORD code = GetLastError();
  throw std::runtime_error(SystemErrorText(code ? code : ERROR_ACCESS_DENIED));
}

// A handle that closes itself.
struct FileHandle {
  HANDLE h;
  explicit FileHandle(HANDLE handle) : h(handle) {}
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
};
}  // namespace

SaveFileFunction ShowSaveFileDialog = PlatformSaveFileDialog;

bool SaveDialog::Execute(HWND owner) {
  return RunFileDialog(ShowSaveFileDialog, owner, Filter, DefaultExt, Options, FileName);
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FileHandle file(CreateFileW(ExactWidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) RaiseWriteFailure();
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(file.h, bytes.data() + done, chunk, &wrote, nullptr)) RaiseWriteFailure();
    if (wrote == 0) throw std::runtime_error(SystemErrorText(ERROR_DISK_FULL));
    done += wrote;
  }
}

}  // namespace win
