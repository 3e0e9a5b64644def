/*
 * Creates a tooltip control, registers controls with it and feeds it mouse messages. Create must
 * run before AddTool, which uses the owner and handle it stores.
 */
#include "win/ToolTip.h"

#include <commctrl.h>

#include <stdexcept>

namespace win {

void ToolTip::Create(HWND owner) {
  owner_ = owner;
  // TTS_ALWAYSTIP shows hints even while the owner is inactive; TTS_NOPREFIX keeps ampersands in
  // the text.
  handle_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (!handle_) throw std::runtime_error("Cannot create the hints");
}

void ToolTip::AddTool(HWND control, const char* text) {
  TOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;  // understood by every version of the control
  // Makes uId a window handle, so the tool covers the whole control and needs no rect.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text);
  SendMessageA(handle_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// Messages not listed here are ignored, so a caller need not filter first.
void ToolTip::Relay(HWND tooltip, const MSG& msg) {
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
      break;
  }
}

}  // namespace win
