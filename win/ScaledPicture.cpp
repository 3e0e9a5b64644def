/*
 * Shows a palette picture in a child window, enlarged by a whole number. SetPicture turns the
 * image into a bottom-up 8-bit DIB and asks for a repaint; the window procedure finds the object
 * through the window's user data and lets Paint stretch that DIB. WholeScale is the one source of
 * the scale for Paint, Origin and ScaleNow, so the reported place matches the drawn one.
 */
#include "win/ScaledPicture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace win {

namespace {
constexpr char kClassName[] = "SkScaledPicture";
}

int WholeScale(int width, int height, int areaWidth, int areaHeight) {
  // An empty picture gets 1 here, which also keeps the divisions below from dividing by zero.
  if (width <= 0 || height <= 0) return 1;
  // The tighter direction decides: 100 x 50 in 350 x 120 gives min(3, 2) = 2. An area smaller than
  // the picture gives 0, raised to 1.
  return std::max(1, std::min(areaWidth / width, areaHeight / height));
}

void ScaledPicture::Create(HWND parent, int id, Bounds designBounds) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // A window class can be registered only once per module, so a second picture finds the first
  // one's.
  if (!GetClassInfoExA(instance, kClassName, &existing)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    if (!RegisterClassExA(&wc)) throw std::runtime_error("Cannot register window class SkScaledPicture");
  }
  Control::Create(parent, id, kClassName, nullptr, 0, 0, designBounds);
  // Messages sent during creation come before this, so Procedure must cope with a null pointer.
  // The window keeps this address: the object must not move while the window lives.
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void ScaledPicture::SetPicture(const IndexedImage& image, COLORREF fill) {
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  fill_ = fill;
  // Rounds a row up to a multiple of 4 bytes, as a DIB requires: width 5 takes 8, the last 3
  // staying zero.
  const std::size_t stride = (image.width + 3) / 4 * 4;
  rows_.assign(stride * image.height, 0);
  // A positive biHeight means bottom row first, so the rows are turned over: of three, row 0 goes
  // to slot 2.
  for (unsigned y = 0; y < image.height; ++y)
    std::memcpy(rows_.data() + (image.height - 1 - y) * stride, image.pixels.data() + std::size_t{y} * image.width,
                image.width);
  info_ = {};
  info_.header.biSize = sizeof info_.header;
  info_.header.biWidth = width_;
  info_.header.biHeight = height_;
  info_.header.biPlanes = 1;
  info_.header.biBitCount = 8;
  info_.header.biCompression = BI_RGB;
  const std::size_t colours = std::min<std::size_t>(image.palette.size(), 256);
  info_.header.biClrUsed = static_cast<DWORD>(colours);
  for (std::size_t i = 0; i < colours; ++i)
    info_.colours[i] = {image.palette[i].b, image.palette[i].g, image.palette[i].r, 0};
  InvalidateRect(handle_, nullptr, FALSE);
}

void ScaledPicture::Clear() {
  width_ = height_ = 0;
  rows_.clear();
  // clear() alone would keep the memory allocated.
  rows_.shrink_to_fit();
}

int ScaledPicture::ScaleNow() const {
  RECT client{};
  GetClientRect(handle_, &client);
  return WholeScale(width_, height_, client.right, client.bottom);
}

POINT ScaledPicture::Origin() const {
  RECT client{};
  GetClientRect(handle_, &client);
  const int scale = WholeScale(width_, height_, client.right, client.bottom);
  // Centred where it fits; from the top-left corner where it is cut.
  return {std::max<LONG>(0, (client.right - width_ * scale) / 2), std::max<LONG>(0, (client.bottom - height_ * scale) / 2)};
}

// The fill around the picture, then the picture, each pixel a square of
// the scale's side (COLORONCOLOR: no pixel is blended with its neighbours).
void ScaledPicture::Paint(HDC dc) const {
  RECT client{};
  GetClientRect(handle_, &client);
  const int scale = WholeScale(width_, height_, client.right, client.bottom);
  const POINT at = Origin();
  const int w = width_ * scale, h = height_ * scale;
  HBRUSH fill = CreateSolidBrush(fill_);
  // Four strips above, below, left and right of the picture, not overlapping it, so nothing is
  // painted twice. 100 x 50 at scale 2 in 350 x 120 lies at (75, 10), leaving strips 10 high and
  // 75 wide. Where the picture is cut, strips turn out empty or inverted and are skipped.
  const RECT around[] = {{0, 0, client.right, at.y},
                         {0, at.y + h, client.right, client.bottom},
                         {0, at.y, at.x, at.y + h},
                         {at.x + w, at.y, client.right, at.y + h}};
  for (const RECT& r : around)
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, fill);
  DeleteObject(fill);
  if (rows_.empty()) {
    if (w > 0 && h > 0) {
      const RECT inside{at.x, at.y, at.x + w, at.y + h};
      FillRect(dc, &inside, GetSysColorBrush(COLOR_WINDOW));
    }
    return;
  }
  const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, at.x, at.y, w, h, 0, 0, width_, height_, rows_.data(),
                reinterpret_cast<const BITMAPINFO*>(&info_), DIB_RGB_COLORS, SRCCOPY);
  // The DC may belong to the sender of WM_PRINTCLIENT, so its mode is put back.
  SetStretchBltMode(dc, oldMode);
}

// Nothing here can raise: the procedure only paints.
LRESULT CALLBACK ScaledPicture::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto* self = reinterpret_cast<const ScaledPicture*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint runs even without an object: it validates the window, and otherwise WM_PAINT
      // would keep coming.
      HDC dc = BeginPaint(hwnd, &paint);
      if (self) self->Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (self) self->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    // Scale and centring depend on the client size, so the whole window is redrawn, not just the
    // newly exposed part.
    case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    // Keeps a dialog's keyboard handling from using the arrow keys to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace win
