// A picture: a static bitmap control that keeps its designed size, showing
// the bitmap from its top-left corner, neither stretched nor centred (what
// does not fit is cut off). Reports clicks and double clicks.
#pragma once

#include "win/Control.h"

namespace win {

class Picture : public Control {
 public:
  void Create(HWND parent, int id, Bounds designBounds) {
    Control::Create(parent, id, "Static", nullptr, SS_BITMAP | SS_NOTIFY, 0, designBounds);
  }
  // Setting a bitmap resizes a static control to the bitmap; the designed
  // size is put back afterwards.
  void SetBitmap(HBITMAP bitmap) {
    RECT r;
    GetWindowRect(handle_, &r);
    SendMessageA(handle_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

}  // namespace win
