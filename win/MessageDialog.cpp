#include "win/MessageDialog.h"

namespace win {

namespace {
int PlatformMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}
}  // namespace

MessageBoxFunction ShowMessageBox = PlatformMessageBox;

}  // namespace win
