#include "win/Clipboard.h"

#include <cstring>
#include <stdexcept>

namespace win {

void SetClipboardText(HWND owner, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* data = memory ? GlobalLock(memory) : nullptr;
  if (!data) {
    if (memory) GlobalFree(memory);
    throw std::runtime_error("Out of memory");
  }
  std::memcpy(data, text.c_str(), bytes);
  GlobalUnlock(memory);

  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner) != FALSE); ++attempt) Sleep(10);
  if (!open) {
    GlobalFree(memory);
    throw std::runtime_error("Cannot open the clipboard");
  }
  const bool set = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  if (!set) {
    GlobalFree(memory);  // still ours: the clipboard did not take it
    throw std::runtime_error("Cannot copy to the clipboard");
  }
}

}  // namespace win
