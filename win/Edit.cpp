#include "win/Edit.h"

#include <stdexcept>

#include "rtl/Unicode.h"
#include "win/Subclass.h"

namespace win {

namespace {
constexpr UINT_PTR SubclassId = 2;

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  const Subclassing& subclass = Subclass();
  switch (msg) {
    case WM_GETDLGCODE: {
      // Enter is asked for, so that the dialog keys leave it here.
      const auto* asked = reinterpret_cast<const MSG*>(lParam);
      const LRESULT code = subclass.next(hwnd, msg, wParam, lParam);
      if (asked && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN) return code | DLGC_WANTALLKEYS;
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        const WORD code = GetKeyState(VK_SHIFT) < 0 ? Edit::ShiftEnterCode : Edit::EnterCode;
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == '\n') return 0;  // a one-line box beeps at them
      break;
    case WM_NCDESTROY:
      subclass.remove(hwnd, EditProc, SubclassId);
      break;
  }
  return subclass.next(hwnd, msg, wParam, lParam);
}
}  // namespace

void Edit::Create(HWND parent, int id, Bounds designBounds) {
  Control::Create(parent, id, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, designBounds, true);
  if (!Subclass().set(handle_, EditProc, SubclassId, 0)) {
    DestroyWindow(handle_);
    handle_ = nullptr;
    throw std::runtime_error("Cannot subclass an edit box");
  }
}

std::string Edit::UnicodeText() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
  return NarrowPath(text);
}

}  // namespace win
