// The hints of a form: one tooltip control that shows a text while the mouse
// rests on a control. A static control only sees the mouse with SS_NOTIFY.
#pragma once

#include <windows.h>

namespace win {

class ToolTip {
 public:
  void Create(HWND owner);
  // The text must stay valid as long as the tooltip lives.
  void AddTool(HWND control, const char* text);
  HWND Handle() const { return handle_; }

 private:
  HWND owner_ = nullptr;
  HWND handle_ = nullptr;
};

}  // namespace win
