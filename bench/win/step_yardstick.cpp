// The yardstick of one Next step: a window with the viewer's list (our list
// class, its size, font and row drawing) and the viewer's label under it
// (our label class and its font), and nothing else. It takes the viewer's
// manifest, so that both controls come from the same library as the
// viewer's (the common controls 6). Each Return reads the next image of the
// folder with ShowImage, which sets the caption, the label and the lines as
// it does in the viewer, and repaints the list once, at once; the caption is
// the image's, so that a watcher sees the step. Timed from outside like the
// viewer, it is the bare cost of one ShowImage plus one list repaint on the
// same Wine and X server.
//   step_yardstick [FIRST]   in the folder of the images (listed once, in name
//                            order); starts at the image named FIRST, or at the first
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "win/Gdi.h"
#include "win/Label.h"
#include "win/ListBox.h"

namespace {

constexpr int ListId = 101;
constexpr int LabelId = 102;

class Surface : public ViewerSurface {
 public:
  win::ListBox list;
  win::Label label;
  HWND window = nullptr;
  void ClearLines() override {
    list.BeginUpdate();
    list.Clear();
  }
  void AppendLine(const std::string& line) override { list.AddBytes(line); }
  void SetCaption(const std::string& text) override { SetWindowTextA(window, text.c_str()); }
  void SetLabel(const std::string& text) override { label.SetUnicodeText(text); }
};

Surface surface;
std::vector<std::string> names;
std::size_t next = 0;

void Step() {
  if (next >= names.size()) return;
  try {
    ShowImage(surface, names[next++]);
  } catch (const EInOutError&) {
  }
  // One repaint of the list, now.
  SendMessageA(surface.list.Handle(), WM_SETREDRAW, TRUE, 0);
  RedrawWindow(surface.list.Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MEASUREITEM:
      surface.list.MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      surface.list.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  names = FindFiles("*.d64");
  std::sort(names.begin(), names.end());
  if (commandLine && *commandLine)
    next = static_cast<std::size_t>(std::lower_bound(names.begin(), names.end(), std::string(commandLine)) -
                                    names.begin());

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "WbenchYardstick";
  if (!RegisterClassA(&wc)) return 1;
  RECT r{0, 0, 273, 379};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  AdjustWindowRect(&r, style, FALSE);
  const int w = r.right - r.left, h = r.bottom - r.top;
  surface.window = CreateWindowExA(0, wc.lpszClassName, "Yardstick", style, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                   (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr, instance, nullptr);
  if (!surface.window) return 1;
  surface.list.Create(surface.window, ListId, {0, 0, 273, 257}, 12, 1250);
  win::Font font("Fixedsys", -11, FW_NORMAL, EASTEUROPE_CHARSET, FIXED_PITCH | FF_MODERN);
  surface.list.SetFont(font.Handle());
  surface.label.Create(surface.window, LabelId, "", {8, 272, 257, 17});
  win::Font labelFont("Fixedsys", -13, FW_NORMAL, EASTEUROPE_CHARSET, FIXED_PITCH | FF_MODERN);
  surface.label.SetFont(labelFont.Handle());
  Step();
  ShowWindow(surface.window, showCommand);
  UpdateWindow(surface.window);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
      Step();
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      DestroyWindow(surface.window);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
