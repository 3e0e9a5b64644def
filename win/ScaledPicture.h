// A picture of indexed pixels (image/IndexedImage.h) on a child window of
// its own: made as large as the window holds by a whole number, so that
// every pixel stays a crisp square (one at the least, cut where the window
// is smaller), centred on a fill colour. It draws for WM_PRINTCLIENT too.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "image/IndexedImage.h"
#include "win/Control.h"

namespace win {

// The whole number a picture of width x height is drawn larger by in an
// area of areaWidth x areaHeight: the largest that fits, at least 1.
int WholeScale(int width, int height, int areaWidth, int areaHeight);

class ScaledPicture : public Control {
 public:
  ScaledPicture() = default;
  ScaledPicture(const ScaledPicture&) = delete;
  ScaledPicture& operator=(const ScaledPicture&) = delete;

  void Create(HWND parent, int id, Bounds designBounds);
  // The picture shown from now on, copied; `fill` around it.
  void SetPicture(const IndexedImage& image, COLORREF fill);
  // Lets the pixels go (the window shows only the fill).
  void Clear();
  // The picture's place in the window's client area as it is drawn now:
  // its top-left corner and its scale.
  POINT Origin() const;
  int ScaleNow() const;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc) const;

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> rows_;  // bottom row first, each padded to 4 bytes, as a DIB holds them
  struct Header {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info_{};
  COLORREF fill_ = 0;
};

}  // namespace win
