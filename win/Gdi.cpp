#include "win/Gdi.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

#include "archive/Inflate.h"
#include "image/ImageSource.h"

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

namespace {

// No picture of ours comes near this: a larger length is a damaged resource.
constexpr std::uint32_t kLargestPicture = 4u << 20;
constexpr std::size_t kFileHeader = 14;  // "BM", the file's length, two reserved words, the rows' offset

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<std::uint8_t> PictureResource(int resourceId) {
  const auto fail = [resourceId](const char* what) {
    return std::runtime_error("Bitmap resource " + std::to_string(resourceId) + " " + what);
  };
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) throw fail("not found");
  const DWORD size = SizeofResource(module, found);

  // A gzip member's last four bytes are the length of what it holds (RFC
  // 1952); the inflater checks it and the CRC-32 at the end.
  if (size < 18) throw fail("is damaged");
  const std::uint32_t length = Le32(data + size - 4);
  if (length < kFileHeader + sizeof(BITMAPINFOHEADER) || length > kLargestPicture) throw fail("is damaged");
  std::vector<std::uint8_t> file(length);
  MemorySource source(std::span<const std::uint8_t>(data, size));
  archive::Inflater inflater(source, 0, size, archive::Inflater::Format::Gzip);
  using Result = archive::Inflater::Result;
  std::size_t got = 0;
  Result result = inflater.Inflate(file.data(), file.size(), got);
  if (result == Result::Full) {  // then the stream must end here
    std::uint8_t beyond;
    std::size_t more = 0;
    result = inflater.Inflate(&beyond, 1, more);
    got += more;
  }
  if (result != Result::Ended || got != length) throw fail("is damaged");
  if (file[0] != 'B' || file[1] != 'M') throw fail("is not a .bmp file");
  file.erase(file.begin(), file.begin() + kFileHeader);
  return file;
}

Bitmap::Bitmap(int resourceId) : handle_(nullptr) {
  const std::vector<std::uint8_t> dib = PictureResource(resourceId);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  const std::int64_t height = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
  const WORD bits = header.biBitCount;
  const std::uint64_t colours = header.biClrUsed ? header.biClrUsed : bits <= 8 ? 1u << bits : 0;
  if (header.biSize < sizeof header || header.biPlanes != 1 || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) ||
      colours > 256)
    throw std::runtime_error("Bitmap resource " + std::to_string(resourceId) + " is not a picture");
  // Rows of whole 32-bit words.
  const std::uint64_t stride = (static_cast<std::uint64_t>(header.biWidth) * bits + 31) / 32 * 4;
  const std::uint64_t rowsAt = header.biSize + colours * sizeof(RGBQUAD);
  if (rowsAt + stride * static_cast<std::uint64_t>(height) > dib.size())
    throw std::runtime_error("Bitmap resource " + std::to_string(resourceId) + " is cut short");
  void* rows = nullptr;
  handle_ = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, &rows,
                             nullptr, 0);
  if (!rows) {
    if (handle_) DeleteObject(handle_);
    throw std::runtime_error("Cannot create bitmap " + std::to_string(resourceId));
  }
  std::memcpy(rows, dib.data() + rowsAt, static_cast<std::size_t>(stride * height));
  GdiFlush();
}

namespace {

// Where each of `to` pixels lies along a side of `from` pixels, counted in
// 1/to of a source pixel so that every share is whole: its first source
// pixel and the share of each it covers (the shares add up to `from`).
struct Cover {
  int first;
  std::vector<std::uint32_t> shares;
};

std::vector<Cover> Covers(int from, int to) {
  std::vector<Cover> covers(static_cast<std::size_t>(to));
  for (int t = 0; t < to; ++t) {
    const std::int64_t begin = std::int64_t{t} * from, end = begin + from;
    Cover& cover = covers[static_cast<std::size_t>(t)];
    cover.first = static_cast<int>(begin / to);
    for (std::int64_t s = cover.first; s * to < end; ++s)
      cover.shares.push_back(static_cast<std::uint32_t>(std::min(end, (s + 1) * to) - std::max(begin, s * to)));
  }
  return covers;
}

}  // namespace

std::vector<std::uint32_t> ShrunkPixels(std::span<const std::uint32_t> pixels, int width, int height, int toWidth,
                                        int toHeight) {
  const std::vector<Cover> across = Covers(width, toWidth), down = Covers(height, toHeight);
  // Along the rows first: each channel's weighed sum, out of `width`.
  const auto w = static_cast<std::size_t>(toWidth);
  std::vector<std::uint32_t> rows(w * static_cast<std::size_t>(height) * 3);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const Cover& cover = across[x];
      std::uint32_t* sum = &rows[(y * w + x) * 3];
      for (std::size_t k = 0; k < cover.shares.size(); ++k) {
        const std::uint32_t p = pixels[y * static_cast<std::size_t>(width) + cover.first + k];
        for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c) & 0xFF) * cover.shares[k];
      }
    }
  // Then down the columns, out of `width` times `height`.
  const std::uint64_t whole = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  std::vector<std::uint32_t> shrunk(w * static_cast<std::size_t>(toHeight));
  for (std::size_t y = 0; y < static_cast<std::size_t>(toHeight); ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const Cover& cover = down[y];
      std::uint64_t sum[3] = {};
      for (std::size_t k = 0; k < cover.shares.size(); ++k)
        for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{rows[((cover.first + k) * w + x) * 3 + c]} * cover.shares[k];
      std::uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) pixel = pixel << 8 | static_cast<std::uint32_t>((sum[c] + whole / 2) / whole);
      shrunk[y * w + x] = pixel;
    }
  return shrunk;
}

Bitmap::Bitmap(int resourceId, SIZE most) : Bitmap(resourceId) {
  const SIZE size = Size();
  const int width = std::min(size.cx, most.cx), height = std::min(size.cy, most.cy);
  if (width == size.cx && height == size.cy) return;
  if (width <= 0 || height <= 0) throw std::runtime_error("Bitmap resource " + std::to_string(resourceId) + " made too small");
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
  BITMAPINFOHEADER header = TopDownBitmapHeader(size.cx, size.cy, 32);
  HDC screen = GetDC(nullptr);
  const int read = GetDIBits(screen, handle_, 0, static_cast<UINT>(size.cy), pixels.data(),
                             reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (read != size.cy) throw std::runtime_error("Cannot read bitmap " + std::to_string(resourceId));
  const std::vector<std::uint32_t> shrunk = ShrunkPixels(pixels, size.cx, size.cy, width, height);
  header = TopDownBitmapHeader(width, height, 32);
  void* rows = nullptr;
  HBITMAP made = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &rows, nullptr, 0);
  if (!rows) {
    if (made) DeleteObject(made);
    throw std::runtime_error("Cannot create bitmap " + std::to_string(resourceId));
  }
  std::memcpy(rows, shrunk.data(), shrunk.size() * sizeof shrunk[0]);
  GdiFlush();
  DeleteObject(handle_);
  handle_ = made;
}

SIZE Bitmap::Size() const {
  BITMAP info{};
  GetObjectA(handle_, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

}  // namespace win
