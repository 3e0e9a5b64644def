// A picture: a static bitmap control of its designed size, showing a bitmap
// from its top-left corner, neither stretched nor centred: what does not fit
// is cut off, and what the bitmap leaves free shows the button face. Reports
// clicks and double clicks.
#pragma once

#include "win/Control.h"

namespace win {

class Picture : public Control {
 public:
  Picture() = default;
  ~Picture() { DeleteObject(shown_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  void Create(HWND parent, int id, Bounds designBounds) {
    Control::Create(parent, id, "Static", nullptr, SS_BITMAP | SS_NOTIFY, 0, designBounds);
  }
  // The picture keeps its own copy; the bitmap stays the caller's.
  void SetBitmap(HBITMAP bitmap);

 private:
  HBITMAP shown_ = nullptr;  // the control-sized copy on screen
};

}  // namespace win
