#include "win/C64Font.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "win/Gdi.h"

namespace win {

namespace {

constexpr int kColumns = 16;  // glyphs across a sheet
constexpr int kGlyphs = 128;  // of a set

// The lower/upper-case set's own glyphs, in the order of its sheet: the
// small letters at 01-1A, then the four graphics it has instead of π, ◥, ◤
// and the corner at 7A (image/ScreenCodes.h names them). It takes the rest
// from the upper-case/graphics set: its capitals at 41-5A are the other
// set's letters at 01-1A.
constexpr std::uint8_t kLowerOwn[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14,
                                      0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x5E, 0x5F, 0x69, 0x7A};

// The glyph rows of a sheet of `glyphs` cells, read from its packed DIB (the
// .bmp without its file header): cell is set from the first sheet and must
// match for the second.
std::vector<std::uint32_t> ReadSheet(int resourceId, int glyphs, int& cell) {
  const auto fail = [resourceId](const char* what) {
    return std::runtime_error("Bitmap resource " + std::to_string(resourceId) + " " + what);
  };
  const std::vector<std::uint8_t> picture = PictureResource(resourceId);
  const std::uint8_t* data = picture.data();
  const std::size_t size = picture.size();

  BITMAPINFOHEADER header;
  if (size < sizeof header) throw fail("is not a glyph sheet");
  std::memcpy(&header, data, sizeof header);
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const int sheetCell = width / kColumns;
  const int cellRows = (glyphs + kColumns - 1) / kColumns;
  const std::uint32_t colours = header.biClrUsed ? header.biClrUsed : 2;
  if (header.biSize < sizeof header || header.biBitCount != 1 || header.biCompression != BI_RGB ||
      header.biPlanes != 1 || colours > 2 || sheetCell < 1 || sheetCell > 32 || width != sheetCell * kColumns ||
      height != sheetCell * cellRows || (cell && sheetCell != cell))
    throw fail("is not a glyph sheet");
  const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t bitsAt = header.biSize + colours * sizeof(RGBQUAD);
  if (size < bitsAt + stride * height) throw fail("is cut short");

  // Ink is the darker of the two colours.
  RGBQUAD palette[2]{};
  std::memcpy(palette, data + header.biSize, colours * sizeof(RGBQUAD));
  const auto light = [](const RGBQUAD& c) { return c.rgbRed * 30 + c.rgbGreen * 59 + c.rgbBlue * 11; };
  const std::uint32_t inkBit = colours == 2 && light(palette[1]) < light(palette[0]) ? 1 : 0;

  cell = sheetCell;
  const std::uint8_t* bits = data + bitsAt;
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(kColumns) * cellRows * cell);
  for (int py = 0; py < height; ++py) {
    const std::uint8_t* line = bits + stride * (header.biHeight < 0 ? py : height - 1 - py);
    for (int px = 0; px < width; ++px) {
      const std::uint32_t bit = (line[px >> 3] >> (7 - (px & 7))) & 1;
      if (bit != inkBit) continue;
      const int glyph = (py / cell) * kColumns + px / cell;
      rows[static_cast<std::size_t>(glyph) * cell + py % cell] |= 1u << (cell - 1 - px % cell);
    }
  }
  rows.resize(static_cast<std::size_t>(glyphs) * cell);
  return rows;
}

}  // namespace

void C64Font::Load(int upperSheetId, int lowerSheetId) {
  int cell = 0;
  std::vector<std::uint32_t> upper = ReadSheet(upperSheetId, kGlyphs, cell);
  const std::vector<std::uint32_t> own = ReadSheet(lowerSheetId, static_cast<int>(std::size(kLowerOwn)), cell);
  std::vector<std::uint32_t> lower = upper;
  const auto at = [cell](std::size_t glyph) { return static_cast<std::ptrdiff_t>(glyph) * cell; };
  std::copy_n(upper.begin() + at(0x01), 26 * cell, lower.begin() + at(0x41));
  for (std::size_t k = 0; k < std::size(kLowerOwn); ++k)
    std::copy_n(own.begin() + at(k), cell, lower.begin() + at(kLowerOwn[k]));
  rows_[static_cast<int>(CharSet::UpperGraphics)] = std::move(upper);
  rows_[static_cast<int>(CharSet::LowerUpper)] = std::move(lower);
  cell_ = cell;
}

void C64Font::DrawLine(HDC dc, int x, int y, const C64Line& line, CharSet set, COLORREF ink,
                       COLORREF paper) const {
  glyphs_.resize(line.size());
  std::transform(line.begin(), line.end(), glyphs_.begin(), [](const C64Cell& c) { return c.glyph; });
  DrawGlyphs(dc, x, y, glyphs_, set, ink, paper);
}

void C64Font::DrawGlyphs(HDC dc, int x, int y, std::span<const std::uint8_t> line, CharSet set, COLORREF ink,
                         COLORREF paper) const {
  if (line.empty() || cell_ == 0) return;
  Blit(dc, x, y, static_cast<int>(line.size()) * cell_, 0, line, set, ink, paper);
}

void C64Font::DrawRow(HDC dc, int left, int width, int x, int y, std::span<const std::uint8_t> glyphs, CharSet set,
                      COLORREF ink, COLORREF paper) const {
  if (cell_ == 0) return;
  const int lead = std::max(0, x - left);
  Blit(dc, left, y, std::max(width, lead + static_cast<int>(glyphs.size()) * cell_), lead, glyphs, set, ink, paper);
}

void C64Font::Blit(HDC dc, int x, int y, int width, int lead, std::span<const std::uint8_t> line, CharSet set,
                   COLORREF ink, COLORREF paper) const {
  if (width <= 0) return;
  const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  line_.assign(stride * cell_, 0);
  const std::uint32_t* glyphs = rows_[static_cast<int>(set)].data();
  const std::uint64_t full = (std::uint64_t{1} << cell_) - 1;

  // Row by row, the cells' bits are shifted in after the paper's lead and
  // whole bytes taken out; the paper after them stays 0.
  for (int row = 0; row < cell_; ++row) {
    std::uint8_t* out = line_.data() + stride * row + lead / 8;
    std::uint64_t pending = 0;
    int count = lead % 8;
    for (const std::uint8_t glyph : line) {
      std::uint64_t bits = glyphs[static_cast<std::size_t>(glyph & 0x7F) * cell_ + row];
      if (glyph & 0x80) bits ^= full;
      pending = (pending << cell_) | bits;
      for (count += cell_; count >= 8; count -= 8) *out++ = static_cast<std::uint8_t>(pending >> (count - 8));
    }
    if (count) *out = static_cast<std::uint8_t>(pending << (8 - count));
  }

  // A top-down bitmap of 1 bit per pixel: 0 paper, 1 ink.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } format{};
  format.header = TopDownBitmapHeader(width, cell_, 1);
  format.header.biClrUsed = 2;
  const auto quad = [](COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; };
  format.colours[0] = quad(paper);
  format.colours[1] = quad(ink);
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(cell_), 0, 0, 0,
                    static_cast<UINT>(cell_), line_.data(), reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS);
}

}  // namespace win
