// The smallest ordinary Win32 program with a window: one class, one top-level
// window with a caption, the message loop. Built like Sektorskop.exe (static,
// GUI subsystem, stripped), it is the yardstick for how long Wine needs to
// start a program and map its window, and for the memory Wine itself takes.
//
//   minimal_window          shows the window; Escape closes it
//   minimal_window hidden   a window never shown, under another class: kept
//                           running, it holds the Wine session (and its
//                           desktop process) open between measured starts
#include <windows.h>

#include <cstring>

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  const bool hidden = std::strcmp(commandLine, "hidden") == 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = hidden ? "WbenchKeeper" : "WbenchMinimal";
  if (!RegisterClassA(&wc)) return 1;

  // The same outer size as the viewer's main window, centred the same way.
  RECT r{0, 0, 273, 379};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRect(&r, style, FALSE);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Minimal window", style,
                              (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                              w, h, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  if (!hidden) {
    ShowWindow(hwnd, showCommand);
    UpdateWindow(hwnd);
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
