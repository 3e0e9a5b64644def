// A child window of a form: the handle and the calls every control shares.
#pragma once

#include <windows.h>

#include <string>

#include "win/Gdi.h"

namespace win {

// The keyboard cue flags of a window (UISF_HIDEACCEL, UISF_HIDEFOCUS) after
// the change a WM_UPDATEUISTATE message asks for.
inline WORD ChangedUiState(WORD state, WPARAM change) {
  const WORD flags = HIWORD(change);
  if (LOWORD(change) == UIS_SET) return static_cast<WORD>(state | flags);
  if (LOWORD(change) == UIS_CLEAR) return static_cast<WORD>(state & ~flags);
  return state;
}

class Control {
 public:
  HWND Handle() const { return handle_; }
  int Id() const { return GetDlgCtrlID(handle_); }
  // The text as bytes of the ANSI code page.
  std::string Text() const;
  // A text as Unicode (UTF-8), such as a file name: none is lost to the code page.
  void SetUnicodeText(const std::string& text);
  void SetFont(HFONT font) { SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
  HFONT Font() const { return reinterpret_cast<HFONT>(SendMessageA(handle_, WM_GETFONT, 0, 0)); }
  void Focus() { SetFocus(handle_); }
  void Invalidate() { InvalidateRect(handle_, nullptr, TRUE); }

 protected:
  // Creates the control at its designed place (scaled here) on the parent.
  // A Unicode control keeps its text as UTF-16 whichever call sets it; an
  // ANSI one keeps the bytes it is given.
  void Create(HWND parent, int id, const char* className, const char* text, DWORD style, DWORD exStyle,
              Bounds designBounds, bool unicode = false);

  HWND handle_ = nullptr;
};

}  // namespace win
