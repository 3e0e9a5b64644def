// Screen scaling and the GDI objects the windows own: fonts, bitmaps, brushes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace win {

// The header of a device-independent bitmap stored top row first, with
// `bits` bits a pixel and no compression.
inline BITMAPINFOHEADER TopDownBitmapHeader(int width, int height, WORD bits) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biCompression = BI_RGB;
  return header;
}

// Places and sizes are designed for a screen of 96 pixels per inch and
// scaled by the screen's own resolution.
int ScreenDpi();
// Rounded to the nearest pixel, not cut: 33 pixels are 50 at 144 dpi.
inline int ScaleTo(int designPixels, int dpi) { return MulDiv(designPixels, dpi, 96); }
inline int Scale(int designPixels) { return ScaleTo(designPixels, ScreenDpi()); }

// A rectangle as designed: left, top, width and height.
struct Bounds {
  int left, top, width, height;
};
inline Bounds Scale(Bounds b) { return {Scale(b.left), Scale(b.top), Scale(b.width), Scale(b.height)}; }

// A font of the given design height (negative: character height in pixels).
class Font {
 public:
  Font(const char* face, int designHeight, int weight = FW_NORMAL, BYTE charset = DEFAULT_CHARSET,
       BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE);
  ~Font() { DeleteObject(handle_); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  HFONT Handle() const { return handle_; }

 private:
  HFONT handle_;
};

// The program's pictures are held gzipped, each a .bmp file as the art
// script writes it (ui/res/*.bmp.gz, RCDATA resources): a fifth of the room
// on disk. The picture of a resource, unpacked: its BITMAPINFOHEADER, its
// colour table and its rows (a packed DIB, as a bitmap resource holds it).
// Throws std::runtime_error where the resource is missing or no such picture.
std::vector<std::uint8_t> PictureResource(int resourceId);

// A picture of `width` x `height` pixels (0x00RRGGBB, rows top first) made
// `toWidth` x `toHeight`, no larger on either side: each new pixel the
// average of the part of the picture it covers, every pixel weighed by how
// much of it lies there, rounded to the nearest.
std::vector<std::uint32_t> ShrunkPixels(std::span<const std::uint32_t> pixels, int width, int height, int toWidth,
                                        int toHeight);

// A picture of the program's resources, as a device-independent bitmap of
// its own format.
class Bitmap {
 public:
  explicit Bitmap(int resourceId);
  // The picture made smaller where it is larger than `most` (32 bits a
  // pixel then): one drawing serves every smaller screen.
  Bitmap(int resourceId, SIZE most);
  explicit Bitmap(HBITMAP owned) : handle_(owned) {}
  ~Bitmap() { DeleteObject(handle_); }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP Handle() const { return handle_; }
  SIZE Size() const;

 private:
  HBITMAP handle_;
};

// A brush of one colour.
class SolidBrush {
 public:
  explicit SolidBrush(COLORREF colour) : handle_(CreateSolidBrush(colour)) {}
  ~SolidBrush() { DeleteObject(handle_); }
  SolidBrush(const SolidBrush&) = delete;
  SolidBrush& operator=(const SolidBrush&) = delete;
  HBRUSH Handle() const { return handle_; }

 private:
  HBRUSH handle_;
};

}  // namespace win
