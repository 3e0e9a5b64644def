// A label: a static text control, left-aligned on one line that is cut at
// the right edge rather than wrapped, its text shown exactly (an "&" is a
// character, not a mnemonic). It reports clicks, so that it can also carry a
// tooltip and a click handler. It is a Unicode control, so that it can show
// file names whatever the ANSI code page.
#pragma once

#include "win/Control.h"

namespace win {

class Label : public Control {
 public:
  void Create(HWND parent, int id, const char* text, Bounds designBounds) {
    Control::Create(parent, id, "Static", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 0, designBounds,
                    true);
  }
};

}  // namespace win
