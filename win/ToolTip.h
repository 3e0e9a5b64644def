// The hints of a form: one tooltip control that shows a text while the mouse
// rests on a control. A static control only sees the mouse with SS_NOTIFY.
// The tooltip learns where the mouse is from the message loop (Relay), not by
// subclassing its controls: a subclassed control costs a round trip to the
// system for every message it gets under Wine, its label text among them.
#pragma once

#include <windows.h>

namespace win {

class ToolTip {
 public:
  void Create(HWND owner);
  // The text must stay valid as long as the tooltip lives.
  void AddTool(HWND control, const char* text);
  HWND Handle() const { return handle_; }
  // Passes a mouse message of the owner's windows on to the tooltip.
  static void Relay(HWND tooltip, const MSG& msg);

 private:
  HWND owner_ = nullptr;
  HWND handle_ = nullptr;
};

}  // namespace win
