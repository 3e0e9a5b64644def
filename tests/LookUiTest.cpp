// The file views of pictures and machine code, and the pictures the program
// copies and saves: each checked against a model of its own here (the
// pictures drawn from the file's bytes by the paint programs' layouts, the
// PNG and the clipboard's bitmap read back with zlib's inflate), or against
// what the lister prints.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rtl/Unicode.h"
#include "tests/Process.h"
#include "tests/UiForms.h"
#include "tests/TestFiles.h"
#include "ui/ControlIds.h"
#include "ui/FileView.h"
#include "ui/Unit1.h"
#include "win/SaveDialog.h"

namespace {

// The C64's colours as 0xRRGGBB: Pepto's measured PAL palette, as published.
constexpr std::uint32_t kPepto[16] = {0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
                                      0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595};

// A picture as 0xRRGGBB pixels, row after row.
struct Rgbs {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Bytes that look like nothing in particular, the same for the same seed.
std::string Noise(std::size_t n, std::uint32_t seed) {
  std::string bytes(n, '\0');
  for (char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<char>(seed >> 16);
  }
  return bytes;
}

std::string WithLoadAddress(std::uint16_t load, const std::string& bytes) {
  return std::string{static_cast<char>(load & 0xFF), static_cast<char>(load >> 8)} + bytes;
}

// The 320 x 200 picture of a bitmap in the VIC-II's two modes, as the
// Programmer's Reference Guide describes them: a cell of 8 x 8 pixels
// takes 8 bytes of the bitmap and a screen byte. Hires: bit 1 the screen
// byte's high nybble, 0 its low one. Multicolour, a pair of bits a pixel
// two wide: 00 the background, 01 the high nybble, 10 the low, 11 the
// colour RAM's.
Rgbs Drawn(const std::uint8_t* bitmap, const std::uint8_t* screen, const std::uint8_t* colour, int background,
           bool multicolour) {
  Rgbs picture{320, 200, std::vector<std::uint32_t>(320 * 200)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int cell = y / 8 * 40 + x / 8;
      const int byte = bitmap[cell * 8 + y % 8];
      int index;
      if (multicolour) {
        const int bits = (byte >> (6 - (x % 8) / 2 * 2)) & 3;
        index = bits == 0 ? background : bits == 1 ? screen[cell] >> 4 : bits == 2 ? screen[cell] & 15 : colour[cell] & 15;
      } else {
        index = (byte >> (7 - x % 8)) & 1 ? screen[cell] >> 4 : screen[cell] & 15;
      }
      picture.pixels[static_cast<std::size_t>(y) * 320 + x] = kPepto[index];
    }
  return picture;
}

// The pixels of a PNG file of an indexed picture (colour type 3, bit depth
// 1, 2, 4 or 8, rows of filter type 0, as the writer makes them), read by
// its chunks and zlib's uncompress; empty when it is none.
Rgbs ReadPng(const std::string& file) {
  Rgbs out;
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return out;
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at]) << 24 |
                                      static_cast<std::uint8_t>(file[at + 1]) << 16 |
                                      static_cast<std::uint8_t>(file[at + 2]) << 8 | static_cast<std::uint8_t>(file[at + 3]));
  };
  std::uint32_t width = 0, height = 0, depth = 0;
  std::vector<std::uint32_t> palette;
  std::string data;
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
    const std::uint32_t length = be32(at);
    const std::string type = file.substr(at + 4, 4);
    if (at + 12 + length > file.size()) return out;
    const std::string body = file.substr(at + 8, length);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
    EXPECT_EQ(crc, be32(at + 8 + length)) << type;
    if (type == "IHDR") {
      width = be32(at + 8);
      height = be32(at + 12);
      depth = static_cast<std::uint8_t>(body[8]);
      EXPECT_EQ(body[9], 3) << "colour type";
    } else if (type == "PLTE") {
      for (std::size_t i = 0; i + 2 < body.size(); i += 3)
        palette.push_back(static_cast<std::uint32_t>(static_cast<std::uint8_t>(body[i]) << 16 |
                                                     static_cast<std::uint8_t>(body[i + 1]) << 8 |
                                                     static_cast<std::uint8_t>(body[i + 2])));
    } else if (type == "IDAT") {
      data += body;
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended || width == 0 || height == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) return out;
  const std::size_t rowBytes = 1 + (width * depth + 7) / 8;
  std::vector<Bytef> rows(rowBytes * height);
  uLongf size = static_cast<uLongf>(rows.size());
  if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())) !=
          Z_OK ||
      size != rows.size())
    return out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const Bytef* row = rows.data() + y * rowBytes;
    EXPECT_EQ(row[0], 0) << "filter of row " << y;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t bit = x * depth;
      const unsigned index = (row[1 + bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      out.pixels.push_back(index < palette.size() ? palette[index] : 0xFF000000u);
    }
  }
  return out;
}

// The clipboard's device-independent bitmap of 8 bits a pixel; empty when
// it holds none.
Rgbs ClipboardPicture() {
  Rgbs out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE data = GetClipboardData(CF_DIB)) {
    if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data))) {
      if (header->biBitCount == 8 && header->biCompression == BI_RGB && header->biHeight > 0) {
        const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(header) +
                                                               header->biSize);
        const std::uint32_t used = header->biClrUsed ? header->biClrUsed : 256;
        const auto* bits = reinterpret_cast<const std::uint8_t*>(colours + used);
        out.width = header->biWidth;
        out.height = header->biHeight;
        const std::size_t stride = (static_cast<std::size_t>(out.width) + 3) / 4 * 4;
        for (int y = 0; y < out.height; ++y)
          for (int x = 0; x < out.width; ++x) {
            const RGBQUAD c = colours[bits[(out.height - 1 - y) * stride + x]];
            out.pixels.push_back(static_cast<std::uint32_t>(c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue));
          }
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

// What the lister prints with these arguments, line by line.
std::vector<std::string> Lister(const std::vector<std::string>& args) {
  const ProcessOutcome run = RunProcess(SK_LISTER, args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.out.substr(at, end - at));
  return lines;
}

std::vector<std::string> Uppered(std::vector<std::string> lines) {
  for (std::string& line : lines)
    for (char& c : line)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return lines;
}

std::vector<std::string> saveSuggestions;
std::string saveTo;  // the chosen path; empty: the user cancels

BOOL WINAPI AnswerSave(OPENFILENAMEW* settings) {
  saveSuggestions.push_back(NarrowPath(settings->lpstrFile));
  if (saveTo.empty()) return FALSE;
  lstrcpynW(settings->lpstrFile, WidePath(saveTo).c_str(), static_cast<int>(settings->nMaxFile));
  return TRUE;
}

}  // namespace

// Opens the image as the user does (the first one starts the program) and
// the view of its first entry.
TFileView& Forms::OpenFirstEntryOf(const std::filesystem::path& image) {
  dialogAnswer = image.string();
  if (!IsWindow(main) || !IsWindowVisible(main)) {
    ShowMain();
  } else {
    Form1->BitBtn2Click();
    Pump();
  }
  const std::size_t views = Form1->FileViews().size();
  PressF3On(Item(IDC_LISTBOX1), 0);
  EXPECT_EQ(Form1->FileViews().size(), views + 1);
  return *Form1->FileViews().back();
}

namespace {

// A file of a paint program's layout opens as its picture: each pixel of
// the view is the colour the layout gives it from the file's bytes, the
// picture made as large as the view holds by a whole number and centred on
// its border colour. H shows the hex dump the lister prints and H again the
// picture; Ctrl+C copies the picture; Save PNG writes the picture, which
// zlib reads back as the pixels on the screen; Save still writes the file.
TEST_F(Forms, APictureFileShowsAsItsPictureAndSavesAsPng) {
  win::ShowSaveFileDialog = AnswerSave;
  // Koala Painter: $6000, bitmap, screen, colour RAM, background.
  const std::string koala = Noise(10001, 64);
  // Art Studio (hires): $2000, bitmap, screen, border, and 8 bytes more.
  const std::string studio = Noise(9007, 1541);
  const auto at = [](const std::string& bytes, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
  };
  const struct {
    const char* file;
    std::string bytes;
    Rgbs picture;
    std::uint32_t border;
  } pictures[] = {
      {"koala.prg", WithLoadAddress(0x6000, koala), Drawn(at(koala, 0), at(koala, 8000), at(koala, 9000),
                                                          koala[10000] & 15, true),
       kPepto[koala[10000] & 15]},
      {"studio.prg", WithLoadAddress(0x2000, studio), Drawn(at(studio, 0), at(studio, 8000), nullptr, 0, false),
       kPepto[studio[9000] & 15]},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    const std::filesystem::path image = dir_ / p.file;
    std::ofstream(image, std::ios::binary) << p.bytes;
    TFileView& view = OpenFirstEntryOf(image);
    ASSERT_TRUE(view.ShowsPicture());
    EXPECT_TRUE(IsWindowVisible(view.PictureBox().Handle()));
    EXPECT_FALSE(IsWindowVisible(view.ListBox1.Handle()));
    EXPECT_TRUE(IsWindowVisible(view.SavePictureButton.Handle()));
    EXPECT_FALSE(IsWindowVisible(view.CodeButton.Handle()));

    int width = 0, height = 0;
    const std::vector<std::uint32_t> shown = Printed(view.PictureBox().Handle(), width, height);
    const int scale = std::max(1, std::min(width / 320, height / 200));
    const int left = std::max(0, (width - 320 * scale) / 2), top = std::max(0, (height - 200 * scale) / 2);
    ASSERT_GE(width, 320);
    ASSERT_GE(height, 200);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool inside = x >= left && x < left + 320 * scale && y >= top && y < top + 200 * scale;
        const std::uint32_t expected = inside ? p.picture.At((x - left) / scale, (y - top) / scale) : p.border;
        if (shown[static_cast<std::size_t>(y) * width + x] != expected && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " scale " << scale;
      }
    EXPECT_EQ(wrong, 0);

    // Ctrl+C: the picture, one pixel a C64 pixel.
    CtrlKey(view.PictureBox().Handle(), 'C');
    const Rgbs copied = ClipboardPicture();
    EXPECT_EQ(copied.width, 320);
    EXPECT_EQ(copied.height, 200);
    EXPECT_TRUE(copied.pixels == p.picture.pixels);

    // H: the hex dump as the lister prints it, the button saying what H goes back to.
    Key(view.PictureBox().Handle(), 'H');
    ASSERT_TRUE(Pump());
    EXPECT_FALSE(view.ShowsPicture());
    EXPECT_TRUE(view.ShowsHex());
    EXPECT_TRUE(IsWindowVisible(view.ListBox1.Handle()));
    EXPECT_FALSE(IsWindowVisible(view.PictureBox().Handle()));
    EXPECT_EQ(ViewLines(view), Lister({"--view", "1", image.string()}));
    EXPECT_EQ(TextOf(view.HexButton.Handle()), "&Picture");
    Key(view.ListBox1.Handle(), 'H');
    ASSERT_TRUE(Pump());
    EXPECT_TRUE(view.ShowsPicture());
    EXPECT_EQ(TextOf(view.HexButton.Handle()), "&Hex dump");

    // Save PNG: the name the file saves under, as .png; the pixels shown.
    std::filesystem::create_directories(dir_ / "out");
    const std::filesystem::path png = dir_ / "out" / (std::string(p.file) + ".png");
    saveSuggestions.clear();
    saveTo = png.string();
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    CtrlKey(view.PictureBox().Handle(), 'S');
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    ASSERT_EQ(saveSuggestions.size(), 1u);
    const std::string stem = std::filesystem::path(p.file).stem().string();
    EXPECT_EQ(saveSuggestions[0], stem + ".png");
    const Rgbs read = ReadPng(BytesOfFile(png));
    ASSERT_EQ(read.width, 320);
    ASSERT_EQ(read.height, 200);
    EXPECT_TRUE(read.pixels == p.picture.pixels);
    int unlike = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        for (int d = 0; d < scale * scale; ++d)
          unlike += shown[static_cast<std::size_t>(top + y * scale + d / scale) * width + left + x * scale + d % scale] !=
                    read.At(x, y);
    EXPECT_EQ(unlike, 0) << "the PNG against the window's pixels";
    // For Python's zlib and ImageMagick (tests/window_png_test.py): the PNG
    // and the window's pixels of the picture, as a PPM file.
    if (const char* out = std::getenv("SK_WINDOW_PICTURES")) {
      std::string folder = out;
      if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;  // the host's root under Wine
      std::filesystem::create_directories(folder);
      std::filesystem::copy_file(png, std::filesystem::path(folder) / (stem + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
      std::ofstream ppm(std::filesystem::path(folder) / (stem + "-window.ppm"), std::ios::binary);
      ppm << "P6\n" << 320 * scale << " " << 200 * scale << "\n255\n";
      for (int y = top; y < top + 200 * scale; ++y)
        for (int x = left; x < left + 320 * scale; ++x) {
          const std::uint32_t c = shown[static_cast<std::size_t>(y) * width + x];
          ppm << static_cast<char>(c >> 16) << static_cast<char>(c >> 8) << static_cast<char>(c);
        }
      EXPECT_TRUE(ppm.good());
    }
    // Alt+N, the button's letter, does the same.
    saveTo = (dir_ / "out" / (stem + "-alt.png")).string();
    AltKey(view.PictureBox().Handle(), 'n');
    ASSERT_TRUE(Pump());
    ASSERT_EQ(saveSuggestions.size(), 2u);
    EXPECT_EQ(BytesOfFile(dir_ / "out" / (stem + "-alt.png")), BytesOfFile(png));
    // The lister's --png of the entry is the same picture.
    const std::filesystem::path listed = dir_ / "out" / (stem + "-lister.png");
    Lister({"--view", "1", "--png", listed.string(), image.string()});
    EXPECT_TRUE(ReadPng(BytesOfFile(listed)).pixels == read.pixels);

    // Save writes the file as it is, PNG or not; the image itself never.
    saveTo = (dir_ / "out" / p.file).string();
    CtrlKey(view.PictureBox().Handle(), 'S');
    EXPECT_EQ(BytesOfFile(dir_ / "out" / p.file), p.bytes);
    saveTo = image.string();
    messageBoxes.clear();
    CtrlKey(view.PictureBox().Handle(), 'S');
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "File access denied.");
    EXPECT_EQ(BytesOfFile(image), p.bytes);
    messageBoxes.clear();
    Key(view.PictureBox().Handle(), VK_ESCAPE);
    ASSERT_TRUE(Pump());
  }
  // A file one byte short of a Koala picture is no picture: its view is
  // lines, in the window a picture had, at the text's size again.
  const std::filesystem::path shorter = dir_ / "short.prg";
  std::ofstream(shorter, std::ios::binary) << WithLoadAddress(0x6000, koala.substr(1));
  const HWND pictureWindow = Form1->FileViews().empty() ? nullptr : Form1->FileViews().back()->Handle();
  EXPECT_EQ(pictureWindow, nullptr) << "every picture view closed";
  const TFileView& view = OpenFirstEntryOf(shorter);
  EXPECT_FALSE(view.ShowsPicture());
  EXPECT_TRUE(IsWindowVisible(view.ListBox1.Handle()));
  EXPECT_FALSE(IsWindowVisible(view.SavePictureButton.Handle()));
  EXPECT_EQ(ClientRectOf(view.ListBox1.Handle()).right, 40 * win::Scale(8) + 2 * win::Scale(2));
}

// A program that is no BASIC listing opens as its machine code, line by
// line as the lister's --disasm prints it (upper case in the C64's
// upper-case set, as it is in the ASCII reading); H shows its hex dump. A
// BASIC program opens as its listing, and D shows the machine code its SYS
// line calls.
TEST_F(Forms, MachineCodeShowsAsItsDisassemblyAndDSwitchesAListingToIt) {
  const std::filesystem::path code = dir_ / "code.prg";
  // LDA #$00, STA $D020, the undocumented SLO $10, JMP $C000, and a JSR the file cuts.
  std::ofstream(code, std::ios::binary) << std::string("\x00\xC0\xA9\x00\x8D\x20\xD0\x07\x10\x4C\x00\xC0\x20\x00", 14);
  TFileView& view = OpenFirstEntryOf(code);
  HWND lines = view.ListBox1.Handle();
  const std::vector<std::string> disasm = Lister({"--view", "1", "--disasm", code.string()});
  ASSERT_EQ(disasm.size(), 5u);
  EXPECT_EQ(disasm[0], ".C:c000  A9 00       LDA #$00");
  EXPECT_EQ(disasm[2], ".C:c005  07 10      *SLO $10");
  EXPECT_EQ(view.ShownForm(), ViewForm::Code);
  EXPECT_EQ(ViewLines(view), Uppered(disasm));
  Key(lines, '1');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(view), disasm);
  EXPECT_FALSE(IsWindowVisible(view.CodeButton.Handle())) << "H switches this view";
  EXPECT_EQ(TextOf(view.HexButton.Handle()), "&Hex dump");
  Key(lines, 'H');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(view), Lister({"--ascii", "--view", "1", code.string()}));
  EXPECT_EQ(TextOf(view.HexButton.Handle()), "&Disassembly");
  Key(lines, 'H');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(view), disasm);
  Key(lines, VK_ESCAPE);
  ASSERT_TRUE(Pump());

  // 10 SYS2061, then LDX #$05, DEX, BNE to the DEX, RTS.
  const std::filesystem::path sys = dir_ / "sys.prg";
  std::ofstream(sys, std::ios::binary) << std::string(
      "\x01\x08" "\x0B\x08\x0A\x00\x9E" "2061" "\x00" "\x00\x00" "\xA2\x05\xCA\xD0\xFD\x60", 20);
  TFileView& program = OpenFirstEntryOf(sys);
  const std::vector<std::string> listing = ViewLines(program);
  EXPECT_EQ(listing, std::vector<std::string>{"10 SYS2061"});
  EXPECT_TRUE(IsWindowVisible(program.CodeButton.Handle()));
  EXPECT_EQ(TextOf(program.CodeButton.Handle()), "&Disassembly");
  Key(program.ListBox1.Handle(), 'D');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(program), Uppered(Lister({"--view", "1", "--disasm", sys.string()})));
  EXPECT_EQ(ViewLines(program), (std::vector<std::string>{".C:080D  A2 05       LDX #$05", ".C:080F  CA          DEX",
                                                          ".C:0810  D0 FD       BNE $080F", ".C:0812  60          RTS"}));
  EXPECT_EQ(TextOf(program.CodeButton.Handle()), "&Listing");
  Click(program.CodeButton.Handle());
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(program), listing);
  // H from the machine code: the hex dump, and H again the listing it opened with.
  Key(program.ListBox1.Handle(), 'D');
  Key(program.ListBox1.Handle(), 'H');
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(program.ShowsHex());
  Key(program.ListBox1.Handle(), 'H');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(program), listing);
  EXPECT_TRUE(messageBoxes.empty());
}

// Ctrl+Shift+C copies the directory as the C64 view shows it, as a
// picture: the same pixels as the lister's --png writes, in the view's set
// (and in the own view, the set the C64 starts in), each cell the glyph the
// list draws (at 100 %); the text copy is gone.
TEST_F(Forms, CtrlShiftCCopiesTheC64ViewAsThePictureTheListerWrites) {
  ImageBuilder image;
  image.Name("PICTURES").Entry(1, 0, 0x82, "KOALA", 40).Entry(1, 1, 0x81, "notes", 1);
  image.Write(dir_ / "look.d64");
  dialogAnswer = (dir_ / "look.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  const auto copyPicture = [&] {
    SetClipboard(L"the user's");
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    CtrlKey(list, 'C');
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    return ClipboardPicture();
  };
  const struct {
    const char* what;
    TForm1::ListView view;
    const char* option;
  } cases[] = {
      {"own view", TForm1::ListView::Own, nullptr},
      {"upper case/graphics", TForm1::ListView::UpperGraphics, nullptr},
      {"lower/upper case", TForm1::ListView::LowerUpper, "--lower"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Form1->ShowView(c.view);
    const Rgbs copied = copyPicture();
    EXPECT_EQ(ClipboardText(), L"(nothing)");
    const std::filesystem::path png = dir_ / ("listing" + std::to_string(n++) + ".png");
    std::vector<std::string> args{"--png", png.string(), (dir_ / "look.d64").string()};
    if (c.option) args.insert(args.begin(), c.option);
    Lister(args);
    const Rgbs written = ReadPng(BytesOfFile(png));
    ASSERT_GT(written.width, 0);
    EXPECT_EQ(copied.width, written.width);
    EXPECT_EQ(copied.height, written.height);
    EXPECT_TRUE(copied.pixels == written.pixels);
    // The C64 view's colours, a cell's width of paper all around.
    EXPECT_EQ(copied.At(0, 0), 0x3E31A2u);
    EXPECT_EQ(written.height, 8 * 4 + 16) << "header, two entries, the free line";
    if (c.view == TForm1::ListView::Own || win::ScreenDpi() != 96) continue;
    // The rows on the screen, no row selected or under the focus frame: the
    // cells the list shows whole, 2 pixels in, against the picture's, a
    // cell's margin in.
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(Item(IDC_BITBTN1));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> drawn = Printed(list, width, height);
    // Past the longest line the list shows the paper the picture ends in.
    int unlike = 0, compared = 0;
    for (int y = 0; y < 4 * 8 && y < height; ++y)
      for (int x = 0; x < (width - 2) / 8 * 8; ++x, ++compared)
        unlike += drawn[static_cast<std::size_t>(y) * width + 2 + x] !=
                  (x < copied.width - 16 ? copied.At(8 + x, 8 + y) : 0x3E31A2u);
    EXPECT_GT(compared, 4 * 8 * 8 * 25);
    EXPECT_EQ(unlike, 0) << "the glyphs as the list draws them";
    SetFocus(list);
  }
  EXPECT_TRUE(messageBoxes.empty());
}

}  // namespace
