// The window procedure of our own windows (the forms and the application
// window). The object passed to CreateWindowEx is kept with its window at
// WM_NCCREATE and forgotten at WM_NCDESTROY; every message in between goes
// to its handler, and no C++ exception ever leaves: the error box shows it.
#pragma once

#include <windows.h>

#include "win/Application.h"

namespace win {

template <class Window>
LRESULT RouteMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, HWND Window::*handle,
                     LRESULT (Window::*handler)(UINT, WPARAM, LPARAM)) {
  Window* self;
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->*handle = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->*handle = nullptr;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  try {
    return (self->*handler)(msg, wParam, lParam);
  } catch (...) {
    App.HandleException();
    return 0;
  }
}

}  // namespace win
