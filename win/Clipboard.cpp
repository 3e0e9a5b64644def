#include "win/Clipboard.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace win {

namespace {

// Memory for the clipboard of `bytes` bytes, filled by `fill`.
template <class Fill>
HGLOBAL ClipboardMemory(std::size_t bytes, Fill fill) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* data = memory ? GlobalLock(memory) : nullptr;
  if (!data) {
    if (memory) GlobalFree(memory);
    throw std::runtime_error("Out of memory");
  }
  fill(static_cast<std::uint8_t*>(data));
  GlobalUnlock(memory);
  return memory;
}

// The memory in place of what the clipboard held, in the format given.
void PutOnClipboard(HWND owner, UINT format, HGLOBAL memory) {
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner) != FALSE); ++attempt) Sleep(10);
  if (!open) {
    GlobalFree(memory);
    throw std::runtime_error("Cannot open the clipboard");
  }
  const bool set = EmptyClipboard() && SetClipboardData(format, memory);
  CloseClipboard();
  if (!set) {
    GlobalFree(memory);  // still ours: the clipboard did not take it
    throw std::runtime_error("Cannot copy to the clipboard");
  }
}

}  // namespace

void SetClipboardText(HWND owner, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  PutOnClipboard(owner, CF_UNICODETEXT,
                 ClipboardMemory(bytes, [&](std::uint8_t* data) { std::memcpy(data, text.c_str(), bytes); }));
}

bool SetClipboardPicture(HWND owner, const IndexedImage& image) {
  const std::size_t colours = image.palette.size();
  if (image.width == 0 || image.height == 0 || colours == 0 || colours > 256 ||
      image.pixels.size() != std::size_t{image.width} * image.height)
    return false;
  const std::size_t stride = (image.width + 3) / 4 * 4;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(image.width);
  header.biHeight = static_cast<LONG>(image.height);
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride * image.height);
  header.biClrUsed = static_cast<DWORD>(colours);
  const std::size_t table = colours * sizeof(RGBQUAD);
  PutOnClipboard(owner, CF_DIB,
                 ClipboardMemory(sizeof header + table + header.biSizeImage, [&](std::uint8_t* data) {
                   std::memcpy(data, &header, sizeof header);
                   auto* quads = reinterpret_cast<RGBQUAD*>(data + sizeof header);
                   for (std::size_t i = 0; i < colours; ++i)
                     quads[i] = {image.palette[i].b, image.palette[i].g, image.palette[i].r, 0};
                   std::uint8_t* rows = data + sizeof header + table;
                   std::memset(rows, 0, header.biSizeImage);
                   for (unsigned y = 0; y < image.height; ++y)
                     std::memcpy(rows + (image.height - 1 - y) * stride,
                                 image.pixels.data() + std::size_t{y} * image.width, image.width);
                 }));
  return true;
}

}  // namespace win
