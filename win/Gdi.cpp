#include "win/Gdi.h"

#include <stdexcept>
#include <string>

namespace win {

int ScreenDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

Font::Font(const char* face, int designHeight, int weight, BYTE charset, BYTE pitchAndFamily)
    : handle_(CreateFontA(Scale(designHeight), 0, 0, 0, weight, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face)) {
  if (!handle_) throw std::runtime_error(std::string("Cannot create font ") + face);
}

Bitmap::Bitmap(int resourceId)
    : handle_(static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP,
                                              0, 0, LR_CREATEDIBSECTION))) {
  if (!handle_) throw std::runtime_error("Bitmap resource " + std::to_string(resourceId) + " not found");
}

SIZE Bitmap::Size() const {
  BITMAP info{};
  GetObjectA(handle_, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

}  // namespace win
