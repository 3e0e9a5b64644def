// A one-line edit box for text the user types, kept as Unicode whatever
// the ANSI code page (read and set as UTF-8). Enter and Shift+Enter typed
// in it are its own: they come to the parent as WM_COMMAND with the codes
// below rather than pressing the form's default button.
#pragma once

#include <string>

#include "win/Control.h"

namespace win {

class Edit : public Control {
 public:
  static constexpr WORD EnterCode = 0x7E01;       // Enter
  static constexpr WORD ShiftEnterCode = 0x7E02;  // Shift+Enter

  void Create(HWND parent, int id, Bounds designBounds);
  std::string UnicodeText() const;
  void SelectAll() { SendMessageW(handle_, EM_SETSEL, 0, -1); }
};

}  // namespace win
