// The C64 glyphs as the window draws them: into a bitmap of our own, read
// back pixel by pixel, with the sheets drawn for the test screen's scale.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/C64Text.h"
#include "ui/Artwork.h"
#include "ui/Resources.h"
#include "win/C64Font.h"
#include "win/Gdi.h"

namespace {

constexpr COLORREF kInk = win::kC64LightBlue;
constexpr COLORREF kPaper = win::kC64Blue;
constexpr std::uint32_t kUntouched = 0x123456;  // what the bitmap holds before drawing

std::uint32_t Rgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// A 32-bit top-down bitmap selected into a memory DC, filled with kUntouched.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO format{};
    format.bmiHeader = win::TopDownBitmapHeader(width, height, 32);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &format, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) pixels_[i] = kUntouched;
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_; }
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return pixels_[y * width_ + x] & 0xFFFFFF;
  }
  // Cell n of a row drawn at (left, top), row by row, as 1 for ink, 0 for
  // paper, 2 for any other colour.
  std::vector<int> Cell(int n, int cell, int left = 0, int top = 0) const {
    std::vector<int> out;
    for (int y = top; y < top + cell; ++y)
      for (int x = left + n * cell; x < left + (n + 1) * cell; ++x) {
        const std::uint32_t p = At(x, y);
        out.push_back(p == Rgb(kInk) ? 1 : p == Rgb(kPaper) ? 0 : 2);
      }
    return out;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* pixels_ = nullptr;
};

// Cells of these glyphs; the drawing does not look at their text.
C64Line Glyphs(std::initializer_list<int> codes) {
  C64Line line;
  for (int code : codes) line.push_back({static_cast<std::uint8_t>(code), U'?'});
  return line;
}

int Count(const std::vector<int>& cell, int value) {
  int n = 0;
  for (int v : cell) n += v == value;
  return n;
}

class C64FontTest : public ::testing::Test {
 protected:
  void SetUp() override { font.Load(ArtworkId(IDB_C64_UPPER), ArtworkId(IDB_C64_LOWER)); }
  win::C64Font font;
};

// The sheets are those drawn for the screen: 8 pixels at 96 dpi, as many
// more as the screen's scale where there is a drawing for it.
TEST_F(C64FontTest, CellsAreDrawnForTheScreensScale) {
  const int dpi = win::ScreenDpi();
  if (dpi == 96 || dpi == 120 || dpi == 144 || dpi == 192) {
    EXPECT_EQ(font.CellSize(), MulDiv(8, dpi, 96));
  }
  EXPECT_GE(font.CellSize(), 8);
}

// A line is a row of cells from the given point, in ink and paper only,
// reverse video swapping the two; nothing outside the cells is touched.
TEST_F(C64FontTest, CellsShowTheirGlyphInInkOnPaperOrReversed) {
  const int cell = font.CellSize();
  struct Case {
    const char* name;
    CharSet set;
  };
  const Case cases[] = {{"upper-case/graphics", CharSet::UpperGraphics}, {"lower/upper-case", CharSet::LowerUpper}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // space, reverse space, 01 (A or a), 01 reversed; a cell's margin
    Canvas canvas(6 * cell, 3 * cell);
    font.DrawLine(canvas.Dc(), cell, cell, Glyphs({0x20, 0xA0, 0x01, 0x81}), c.set, kInk, kPaper);
    for (int x = 0; x < canvas.Width(); ++x)
      for (int y = 0; y < canvas.Height(); ++y) {
        const bool inside = x >= cell && x < 5 * cell && y >= cell && y < 2 * cell;
        if (!inside) {
          ASSERT_EQ(canvas.At(x, y), kUntouched) << x << "," << y;
        }
      }
    EXPECT_EQ(Count(canvas.Cell(0, cell, cell, cell), 0), cell * cell);
    EXPECT_EQ(Count(canvas.Cell(1, cell, cell, cell), 1), cell * cell);
    const std::vector<int> letter = canvas.Cell(2, cell, cell, cell), reversed = canvas.Cell(3, cell, cell, cell);
    EXPECT_EQ(Count(letter, 2), 0);
    EXPECT_GT(Count(letter, 1), cell);
    EXPECT_GT(Count(letter, 0), cell);
    for (std::size_t i = 0; i < letter.size(); ++i) ASSERT_EQ(reversed[i], 1 - letter[i]) << i;
  }
}

// The sets share their graphics and differ in the letters: the small
// letters at 01-1A of the lower/upper-case set, its capitals at 41-5A.
TEST_F(C64FontTest, TheLowerSetHasSmallLettersAndMovesTheCapitalsUp) {
  const int cell = font.CellSize();
  Canvas upper(4 * cell, cell), lower(4 * cell, cell);
  // A, ─, ♥, Z
  font.DrawLine(upper.Dc(), 0, 0, Glyphs({0x01, 0x40, 0x53, 0x1A}), CharSet::UpperGraphics, kInk, kPaper);
  // a, ─, A, z
  font.DrawLine(lower.Dc(), 0, 0, Glyphs({0x01, 0x40, 0x41, 0x1A}), CharSet::LowerUpper, kInk, kPaper);
  EXPECT_NE(lower.Cell(0, cell), upper.Cell(0, cell));
  EXPECT_EQ(lower.Cell(1, cell), upper.Cell(1, cell));
  EXPECT_EQ(lower.Cell(2, cell), upper.Cell(0, cell));
  EXPECT_NE(lower.Cell(3, cell), upper.Cell(3, cell));
}

// Scaled by whole pixels: a half block fills exactly half the cell, and the
// vertical strokes of the letters are all of one width.
TEST_F(C64FontTest, GlyphsAreScaledByWholePixels) {
  const int cell = font.CellSize();
  Canvas canvas(3 * cell, cell);
  // left half block, H, T
  font.DrawLine(canvas.Dc(), 0, 0, Glyphs({0x61, 0x08, 0x14}), CharSet::UpperGraphics, kInk, kPaper);
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x) ASSERT_EQ(canvas.At(x, y), Rgb(x < cell / 2 ? kInk : kPaper)) << x << "," << y;
  // The middle row crosses both stems of H and the stem of T.
  std::vector<int> runs;
  int run = 0;
  for (int x = cell; x <= 3 * cell; ++x) {
    if (x < 3 * cell && canvas.At(x, cell / 2) == Rgb(kInk)) {
      ++run;
    } else if (run) {
      runs.push_back(run);
      run = 0;
    }
  }
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_GE(runs[0], 2);
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[2], runs[0]);
}

// The pixels that Unicode's code charts give a character exactly, on a grid
// of eighths of the cell: the Block Elements (U+2580-U+259F) and those of the
// Symbols for Legacy Computing (U+1FB00-U+1FBFF) that are blocks, one-eighth
// edges or the checker boards of 2 x 2 eighths, U+1FB95 with ink in the
// top-left square and U+1FB96, its inverse, with paper there. Row by row, 1
// for ink; none for a character whose pixels Unicode leaves to the font.
using Pixels = std::vector<int>;

Pixels Blocks(std::initializer_list<std::initializer_list<int>> boxes) {  // {x0, y0, x1, y1}, ends excluded
  Pixels out(64, 0);
  for (const auto& box : boxes) {
    const int* b = box.begin();
    for (int y = b[1]; y < b[3]; ++y)
      for (int x = b[0]; x < b[2]; ++x) out[y * 8 + x] = 1;
  }
  return out;
}

Pixels Checker(int inkAtTopLeft) {
  Pixels out(64, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) out[y * 8 + x] = (x / 2 + y / 2) % 2 == 0 ? inkAtTopLeft : 1 - inkAtTopLeft;
  return out;
}

const std::map<char32_t, Pixels>& ExactPixels() {
  static const std::map<char32_t, Pixels> table = {
      {U' ', Blocks({})},
      {0x2581, Blocks({{0, 7, 8, 8}})},                    // lower one eighth block
      {0x2582, Blocks({{0, 6, 8, 8}})},                    // lower one quarter block
      {0x2583, Blocks({{0, 5, 8, 8}})},                    // lower three eighths block
      {0x2584, Blocks({{0, 4, 8, 8}})},                    // lower half block
      {0x258C, Blocks({{0, 0, 4, 8}})},                    // left half block
      {0x258D, Blocks({{0, 0, 3, 8}})},                    // left three eighths block
      {0x258E, Blocks({{0, 0, 2, 8}})},                    // left one quarter block
      {0x258F, Blocks({{0, 0, 1, 8}})},                    // left one eighth block
      {0x2594, Blocks({{0, 0, 8, 1}})},                    // upper one eighth block
      {0x2595, Blocks({{7, 0, 8, 8}})},                    // right one eighth block
      {0x2596, Blocks({{0, 4, 4, 8}})},                    // quadrant lower left
      {0x2597, Blocks({{4, 4, 8, 8}})},                    // quadrant lower right
      {0x2598, Blocks({{0, 0, 4, 4}})},                    // quadrant upper left
      {0x259A, Blocks({{0, 0, 4, 4}, {4, 4, 8, 8}})},      // quadrant upper left and lower right
      {0x259D, Blocks({{4, 0, 8, 4}})},                    // quadrant upper right
      {0x1FB7C, Blocks({{0, 0, 1, 8}, {0, 7, 8, 8}})},     // left and lower one eighth block
      {0x1FB7D, Blocks({{0, 0, 1, 8}, {0, 0, 8, 1}})},     // left and upper one eighth block
      {0x1FB7E, Blocks({{7, 0, 8, 8}, {0, 0, 8, 1}})},     // right and upper one eighth block
      {0x1FB7F, Blocks({{7, 0, 8, 8}, {0, 7, 8, 8}})},     // right and lower one eighth block
      {0x1FB82, Blocks({{0, 0, 8, 2}})},                   // upper one quarter block
      {0x1FB83, Blocks({{0, 0, 8, 3}})},                   // upper three eighths block
      {0x1FB87, Blocks({{6, 0, 8, 8}})},                   // right one quarter block
      {0x1FB88, Blocks({{5, 0, 8, 8}})},                   // right three eighths block
      {0x1FB95, Checker(1)},                               // checker board fill
      {0x1FB96, Checker(0)},                               // inverse checker board fill
  };
  return table;
}

// Each glyph of both sets (the 100 % sheets, 8 x 8 pixels) against its text:
// where Unicode gives the text's pixels, the glyph has exactly those; the
// diagonal fills are stripes that move one pixel a row the way their name
// says, and the half shades shade their half only. So the drawing and the
// text that the clipboard, screen readers and the lister take cannot differ,
// not even in the phase of a checker board.
TEST(C64Glyphs, EachGlyphHasThePixelsOfItsText) {
  win::C64Font font;
  font.Load(IDB_C64_UPPER, IDB_C64_LOWER);
  ASSERT_EQ(font.CellSize(), 8);
  C64Line all;
  for (int code = 0; code < 128; ++code) all.push_back({static_cast<std::uint8_t>(code), U'?'});
  std::map<char32_t, int> seen;
  for (CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
    Canvas canvas(128 * 8, 8);
    font.DrawLine(canvas.Dc(), 0, 0, all, set, kInk, kPaper);
    for (int code = 0; code < 128; ++code) {
      const char32_t text = ScreenCodeChar(static_cast<std::uint8_t>(code), set);
      SCOPED_TRACE(testing::Message() << (set == CharSet::LowerUpper ? "lower/upper-case" : "upper-case/graphics")
                                      << " set, screen code " << code << ", U+" << std::hex << std::uppercase
                                      << static_cast<std::uint32_t>(text));
      const Pixels cell = canvas.Cell(code, 8);
      auto row = [&](int y) { return Pixels(cell.begin() + y * 8, cell.begin() + y * 8 + 8); };
      ++seen[text];
      if (const auto exact = ExactPixels().find(text); exact != ExactPixels().end()) {
        EXPECT_EQ(cell, exact->second);
      } else if (text == 0x1FB98 || text == 0x1FB99) {  // upper left to lower right fill; upper right to lower left
        EXPECT_EQ(Count(cell, 1), 32);
        const int step = text == 0x1FB98 ? 1 : 7;  // each row the one above moved right, or left, by a pixel
        for (int y = 1; y < 8; ++y)
          for (int x = 0; x < 8; ++x) EXPECT_EQ(row(y)[(x + step) % 8], row(y - 1)[x]) << x << "," << y;
      } else if (text == 0x1FB8C || text == 0x1FB8F) {  // left half medium shade; lower half medium shade
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            const bool inHalf = text == 0x1FB8C ? x < 4 : y >= 4;
            if (!inHalf) {
              EXPECT_EQ(row(y)[x], 0) << x << "," << y;
            }
          }
        EXPECT_EQ(Count(cell, 1), 16);
      }
    }
  }
  // Every character of the table but the checker board with ink at the top
  // left, which neither set has, is some glyph's text.
  for (const auto& [text, pixels] : ExactPixels()) {
    if (text != 0x1FB95) {
      EXPECT_GT(seen[text], 0) << "U+" << std::hex << static_cast<std::uint32_t>(text);
    }
  }
  EXPECT_GT(seen[0x1FB98] + seen[0x1FB99] + seen[0x1FB8C] + seen[0x1FB8F], 3);
}

// Drawing holds no GDI object, and a sheet must be one.
TEST_F(C64FontTest, DrawingKeepsNoGdiObjectsAndOnlySheetsLoad) {
  const int cell = font.CellSize();
  Canvas canvas(40 * cell, cell);
  C64Line line;
  for (int i = 0; i < 40; ++i) line.push_back({static_cast<std::uint8_t>(i * 6), U'?'});
  const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 2000; ++i)
    font.DrawLine(canvas.Dc(), 0, 0, line, i % 2 ? CharSet::LowerUpper : CharSet::UpperGraphics, kInk, kPaper);
  font.Load(ArtworkId(IDB_C64_UPPER), ArtworkId(IDB_C64_LOWER));
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);

  win::C64Font other;
  EXPECT_THROW(other.Load(IDB_INFO, IDB_C64_LOWER), std::runtime_error);   // 256 colours
  EXPECT_THROW(other.Load(IDB_C64_UPPER, 9999), std::runtime_error);       // no such resource
  EXPECT_THROW(other.Load(IDB_C64_UPPER, IDB_C64_LOWER_200), std::runtime_error);  // two sizes
  EXPECT_EQ(other.CellSize(), 0);
  font.DrawLine(canvas.Dc(), 0, 0, C64Line{}, CharSet::UpperGraphics, kInk, kPaper);
}

// Each run of the window tests is at the resolution it is made for: 96 dpi,
// or the one SK_UI_EXPECT_DPI names (the 144-dpi run), so that a prefix
// that did not take the setting cannot pass for one that did.
TEST(Screen, IsAtTheResolutionOfTheRun) {
  const char* expected = std::getenv("SK_UI_EXPECT_DPI");
  EXPECT_EQ(win::ScreenDpi(), expected ? std::atoi(expected) : 96);
}

// A glyph sheet as the system reads the picture resource (its colours and
// rows as GDI takes them from the bitmap): for each of its cells (16
// across), row by row, 1 where the pixel is dark (ink).
std::vector<std::vector<int>> SheetCells(int resourceId, int cell) {
  win::Bitmap picture(resourceId);
  HBITMAP sheet = picture.Handle();
  BITMAP info{};
  GetObjectA(sheet, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 16 * cell) << resourceId;
  BITMAPINFO format{};
  format.bmiHeader = win::TopDownBitmapHeader(info.bmWidth, info.bmHeight, 32);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, sheet, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  std::vector<std::vector<int>> cells;
  for (int top = 0; top + cell <= info.bmHeight; top += cell)
    for (int left = 0; left + cell <= info.bmWidth; left += cell) {
      std::vector<int> glyph;
      for (int y = top; y < top + cell; ++y)
        for (int x = left; x < left + cell; ++x) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(y) * info.bmWidth + x];
          glyph.push_back(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 128 ? 1 : 0);
        }
      cells.push_back(glyph);
    }
  return cells;
}

// Every glyph of both sets, plain and reversed, at each size the sheets are
// drawn for, is its cell of the sheet: cells of 10 and 12 pixels (125 %,
// 150 %) straddle the bytes of a bitmap's rows, as those of 8 and 16 do not.
// The lower/upper-case set takes its own glyphs from its sheet, in this
// order (scripts/art/draw_art.py, C64_LOWER_OWN), its capitals at 41-5A
// from the other set's letters at 01-1A, and the rest as the other set.
TEST(C64FontSheets, EveryGlyphOfBothSetsIsItsSheetsCellAtEverySize) {
  std::vector<int> lowerOwn;
  for (int code = 0x01; code <= 0x1A; ++code) lowerOwn.push_back(code);
  for (int code : {0x5E, 0x5F, 0x69, 0x7A}) lowerOwn.push_back(code);
  const struct {
    int percent, upper, lower, cell;
  } sizes[] = {{100, IDB_C64_UPPER, IDB_C64_LOWER, 8},
               {125, IDB_C64_UPPER_125, IDB_C64_LOWER_125, 10},
               {150, IDB_C64_UPPER_150, IDB_C64_LOWER_150, 12},
               {200, IDB_C64_UPPER_200, IDB_C64_LOWER_200, 16}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.percent);
    win::C64Font font;
    font.Load(size.upper, size.lower);
    ASSERT_EQ(font.CellSize(), size.cell);
    const std::vector<std::vector<int>> upper = SheetCells(size.upper, size.cell);
    const std::vector<std::vector<int>> own = SheetCells(size.lower, size.cell);
    ASSERT_EQ(upper.size(), 128u);
    ASSERT_GE(own.size(), lowerOwn.size());
    std::vector<std::vector<int>> lower = upper;
    for (int code = 0x41; code <= 0x5A; ++code) lower[code] = upper[code - 0x40];
    for (std::size_t k = 0; k < lowerOwn.size(); ++k) lower[lowerOwn[k]] = own[k];

    C64Line all;
    for (int code = 0; code < 256; ++code) all.push_back({static_cast<std::uint8_t>(code), U'?'});
    for (CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
      SCOPED_TRACE(set == CharSet::UpperGraphics ? "upper-case/graphics" : "lower/upper-case");
      Canvas canvas(256 * size.cell, size.cell);
      font.DrawLine(canvas.Dc(), 0, 0, all, set, kInk, kPaper);
      const auto& sheet = set == CharSet::UpperGraphics ? upper : lower;
      for (int code = 0; code < 256; ++code) {
        std::vector<int> expected = sheet[code & 0x7F];
        if (code & 0x80)
          for (int& pixel : expected) pixel = 1 - pixel;
        ASSERT_EQ(canvas.Cell(code, size.cell), expected) << "glyph " << code;
      }
    }
  }
}

}  // namespace
