#include "win/OpenDialog.h"

#include <vector>

#include "win/SystemFunction.h"

namespace win {

namespace {
BOOL WINAPI PlatformOpenFileDialog(OPENFILENAMEA* settings) {
  static const auto getOpenFileName = SystemFunction<OpenFileFunction>("comdlg32.dll", "GetOpenFileNameA");
  return getOpenFileName(settings);
}
}  // namespace

OpenFileFunction ShowOpenFileDialog = PlatformOpenFileDialog;

bool OpenDialog::Execute(HWND owner) {
  // Room for long paths; the dialog fails rather than cut a longer one.
  std::vector<char> file(32768, '\0');
  FileName.copy(file.data(), file.size() - 1);
  // The filter needs a second zero after its last text: c_str() adds it.
  OPENFILENAMEA settings{};
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = owner;
  settings.lpstrFilter = Filter.empty() ? nullptr : Filter.c_str();
  settings.nFilterIndex = 1;
  settings.lpstrFile = file.data();
  settings.nMaxFile = static_cast<DWORD>(file.size());
  settings.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
  settings.Flags = Options;
  if (!ShowOpenFileDialog(&settings)) return false;
  FileName = file.data();
  return true;
}

}  // namespace win
