// The C64 glyphs as the window draws them: into a bitmap of our own, read
// back pixel by pixel, with the sheets drawn for the test screen's scale.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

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

}  // namespace
