#include "win/Picture.h"

namespace win {

void Picture::SetBitmap(HBITMAP bitmap) {
  // A static control stretches its bitmap to its own size (or takes the
  // bitmap's size), so it is given one of exactly its size: the bitmap at
  // the top-left corner, cut where it does not fit.
  RECT size;
  GetClientRect(handle_, &size);
  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HDC source = CreateCompatibleDC(screen);
  HBITMAP shown = CreateCompatibleBitmap(screen, size.right, size.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldTarget = SelectObject(target, shown);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  FillRect(target, &size, GetSysColorBrush(COLOR_BTNFACE));
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);

  RECT frame;
  GetWindowRect(handle_, &frame);
  SendMessageA(handle_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  // Should the control still have taken another size, its designed one returns.
  SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  DeleteObject(shown_);
  shown_ = shown;
}

}  // namespace win
