#include "win/OpenDialog.h"

#include <vector>

#include "rtl/Unicode.h"
#include "win/SystemFunction.h"

namespace win {

namespace {
BOOL WINAPI PlatformOpenFileDialog(OPENFILENAMEW* settings) {
  static const auto getOpenFileName = SystemFunction<OpenFileFunction>("comdlg32.dll", "GetOpenFileNameW");
  return getOpenFileName(settings);
}
}  // namespace

OpenFileFunction ShowOpenFileDialog = PlatformOpenFileDialog;

bool OpenDialog::Execute(HWND owner) {
  // Room for long paths; the dialog fails rather than cut a longer one.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring start = WidePath(FileName);
  start.copy(file.data(), file.size() - 1);
  // The filter's zeros convert as they are; the wide string adds the
  // second zero after its last text.
  const std::wstring filter = WidePath(Filter);
  const std::wstring defaultExt = WidePath(DefaultExt);
  OPENFILENAMEW settings{};
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = owner;
  settings.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  settings.nFilterIndex = 1;
  settings.lpstrFile = file.data();
  settings.nMaxFile = static_cast<DWORD>(file.size());
  settings.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
  settings.Flags = Options;
  if (!ShowOpenFileDialog(&settings)) return false;
  FileName = NarrowPath(file.data());
  return true;
}

}  // namespace win
