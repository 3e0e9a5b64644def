// The main window, its Keys box and the About box as the program builds
// them, driven by the messages that a user's keys and clicks produce and
// read back through standard messages.
// Message boxes, the open-file dialog and the shell are answered by
// recorders, so nothing waits for a person and no browser starts.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "browse/Browse.h"
#include "image/Geometry.h"
#include "rtl/FileIO.h"
#include "rtl/Unicode.h"
#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "ui/Artwork.h"
#include "ui/ControlIds.h"
#include "ui/Resources.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "win/Application.h"
#include "win/MessageDialog.h"
#include "win/Gdi.h"
#include "win/OpenDialog.h"
#include "win/SaveDialog.h"

#include "tests/UiForms.h"

namespace {

struct ControlCase {
  int id;
  const char* className;
  const char* text;
  RECT place;
  DWORD style;  // every bit must be set
};

void ExpectControls(HWND form, const std::vector<ControlCase>& cases) {
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.id);
    HWND control = GetDlgItem(form, c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), c.className);
    EXPECT_EQ(TextOf(control), c.text);
    const RECT place = PlaceOf(control);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right - place.left, c.place.right);
    EXPECT_EQ(place.bottom - place.top, c.place.bottom);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & c.style, c.style);
  }
}

std::vector<int> TabOrder(HWND form, int steps) {
  std::vector<int> ids;
  HWND control = nullptr;
  for (int i = 0; i < steps; ++i) {
    control = GetNextDlgTabItem(form, control, FALSE);
    ids.push_back(GetDlgCtrlID(control));
  }
  return ids;
}

// Places are given as left, top, width, height at 96 pixels per inch, the
// resolution of the test session.
// The tooltips and the themed look need the common controls of version 6,
// which the program loads itself rather than imports. The system gives them
// from the side-by-side assembly its manifest names (Wine's copy reports
// itself as 5.81, so the assembly is what tells).
TEST_F(Forms, CommonControlsOfVersionSixAreLoaded) {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(controls, path, MAX_PATH), 0u);
  CharLowerW(path);
  EXPECT_NE(std::wstring(path).find(L"common-controls_6595b64144ccf1df_6."), std::wstring::npos) << NarrowPath(path);
}

TEST_F(Forms, MainWindowHasItsLayoutFontsAndHints) {
  ASSERT_EQ(win::ScreenDpi(), 96);
  EXPECT_EQ(ClassOf(main), "TForm1");
  EXPECT_EQ(TextOf(main), "Sektorskop");
  const RECT client = ClientRectOf(main);
  EXPECT_EQ(client.right, 273);
  EXPECT_EQ(client.bottom, 379);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
  RECT frame;
  GetWindowRect(main, &frame);
  EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

  ExpectControls(main, {
      {IDC_LISTBOX1, "ListBox", "", {0, 0, 273, 257},
       WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY},
      {IDC_LABEL1, "Static", "", {8, 272, 257, 17}, SS_NOTIFY},
      {IDC_IMAGE1, "Static", "", {117, 312, 33, 33}, SS_BITMAP | SS_NOTIFY},
      {IDC_BITBTN1, "Button", "&Next", {168, 304, 83, 25}, WS_TABSTOP | BS_OWNERDRAW},
      {IDC_BITBTN2, "Button", "&Open", {16, 344, 81, 25}, WS_TABSTOP | BS_OWNERDRAW},
      {IDC_BITBTN3, "Button", "&Back", {16, 304, 81, 25}, WS_TABSTOP | BS_OWNERDRAW},
      {IDC_BITBTN4, "Button", "&Exit", {168, 344, 83, 25}, WS_TABSTOP | BS_OWNERDRAW},
  });
  EXPECT_EQ(TabOrder(main, 6),
            (std::vector<int>{IDC_LISTBOX1, IDC_BITBTN1, IDC_BITBTN2, IDC_BITBTN3, IDC_BITBTN4, IDC_LISTBOX1}));
  EXPECT_EQ(SendMessageA(main, DM_GETDEFID, 0, 0), MAKELRESULT(IDC_BITBTN1, DC_HASDEFID));
  EXPECT_EQ(SendMessageA(Item(IDC_LISTBOX1), LB_GETITEMHEIGHT, 0, 0), 12);
  EXPECT_NE(SendMessageA(Item(IDC_IMAGE1), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);

  struct FontCase {
    int id;
    const char* face;
    LONG height;
    LONG weight;
    BYTE charset;
  };
  for (const FontCase& f : {FontCase{IDC_LISTBOX1, "Fixedsys", -11, FW_NORMAL, EASTEUROPE_CHARSET},
                            FontCase{IDC_LABEL1, "Fixedsys", -13, FW_NORMAL, EASTEUROPE_CHARSET},
                            FontCase{IDC_BITBTN1, "MS Sans Serif", -11, FW_NORMAL, DEFAULT_CHARSET},
                            FontCase{IDC_BITBTN4, "MS Sans Serif", -11, FW_NORMAL, DEFAULT_CHARSET}}) {
    SCOPED_TRACE(f.id);
    const LOGFONTA font = FontOf(Item(f.id));
    EXPECT_STREQ(font.lfFaceName, f.face);
    EXPECT_EQ(font.lfHeight, f.height);
    EXPECT_EQ(font.lfWeight, f.weight);
    EXPECT_EQ(font.lfCharSet, f.charset);
  }

  // The hints: one tooltip of the main window, a text per control. They come
  // once the window has first been painted.
  ShowMain();
  HWND tooltip = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr);
  while (tooltip && GetWindow(tooltip, GW_OWNER) != main) tooltip = FindWindowExA(nullptr, tooltip, TOOLTIPS_CLASSA, nullptr);
  ASSERT_NE(tooltip, nullptr);
  for (const auto& [id, hint] : {std::pair{IDC_LABEL1, "Current Directory"}, std::pair{IDC_IMAGE1, "Inforamtion About"}}) {
    char text[80] = {};
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = main;
    tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
    tool.lpszText = text;
    SendMessageA(tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, hint);
  }
}

// The mouse resting on the label shows its hint.
TEST_F(Forms, TheMouseOnTheLabelShowsItsHint) {
  ShowMain();
  HWND tooltip = FindWindowExA(nullptr, nullptr, TOOLTIPS_CLASSA, nullptr);
  while (tooltip && GetWindow(tooltip, GW_OWNER) != main) tooltip = FindWindowExA(nullptr, tooltip, TOOLTIPS_CLASSA, nullptr);
  ASSERT_NE(tooltip, nullptr);
  RECT r;
  GetWindowRect(Item(IDC_LABEL1), &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  POINT at{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
  for (int i = 0; i < 2; ++i) PostMessageA(Item(IDC_LABEL1), WM_MOUSEMOVE, 0, MAKELPARAM(at.x + i, at.y));
  const DWORD start = GetTickCount();
  while (!IsWindowVisible(tooltip) && GetTickCount() - start < 5000) {
    Pump();
    Sleep(10);
  }
  ASSERT_TRUE(IsWindowVisible(tooltip));
  char text[80] = {};
  GetWindowTextA(tooltip, text, sizeof text);
  EXPECT_STREQ(text, "Current Directory");
}

TEST_F(Forms, AboutBoxHasItsLayoutAndFonts) {
  // The window exists from the start, its controls once the main window has
  // first been painted.
  EXPECT_EQ(GetDlgItem(Form2->Handle(), IDOK), nullptr);
  ShowMain();
  HWND about = Form2->Handle();
  EXPECT_EQ(ClassOf(about), "TForm2");
  EXPECT_EQ(TextOf(about), "Try to find a secrets here...");
  EXPECT_EQ(GetWindow(about, GW_OWNER), main);
  EXPECT_FALSE(IsWindowVisible(about));
  const RECT client = ClientRectOf(about);
  EXPECT_EQ(client.right, 262);
  EXPECT_EQ(client.bottom, 213);
  RECT frame;
  GetWindowRect(about, &frame);
  EXPECT_EQ(frame.left, 273);
  EXPECT_EQ(frame.top, 179);
  EXPECT_EQ(GetWindowLongA(about, GWL_STYLE) & WS_THICKFRAME, 0);
  EXPECT_NE(GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);

  ExpectControls(about, {
      {IDC_ABOUT_IMAGE1, "Static", "", {32, 8, 193, 49}, SS_BITMAP},
      {IDC_ABOUT_LABEL1, "Static", "Sektorskop v1.3", {56, 72, 157, 27}, 0},
      {IDC_ABOUT_LABEL4, "Static", "Idea: the Sektorskop team", {32, 112, 202, 16}, SS_NOTIFY},
      {IDC_ABOUT_LABEL2, "Static", "Code: Sektorskop developers", {24, 136, 221, 14}, SS_NOTIFY},
      {IDOK, "Button", "OK", {88, 176, 81, 25}, WS_TABSTOP | BS_OWNERDRAW},
  });
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(about, nullptr, FALSE)), IDOK);
  EXPECT_EQ(SendMessageA(about, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

  struct FontCase {
    int id;
    const char* face;
    LONG height;
    BYTE charset;
  };
  for (const FontCase& f : {FontCase{IDC_ABOUT_LABEL1, "Comic Sans MS", -19, EASTEUROPE_CHARSET},
                            FontCase{IDC_ABOUT_LABEL4, "MS Sans Serif", -13, DEFAULT_CHARSET},
                            FontCase{IDC_ABOUT_LABEL2, "Verdana", -12, EASTEUROPE_CHARSET}}) {
    SCOPED_TRACE(f.face);
    const LOGFONTA font = FontOf(GetDlgItem(about, f.id));
    EXPECT_STREQ(font.lfFaceName, f.face);
    EXPECT_EQ(font.lfHeight, f.height);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfCharSet, f.charset);
  }
}

// The About box's title fits its label whole: in Comic Sans MS, or where the
// system has no such face, in the one it puts in its place, made smaller if
// that one is wider.
TEST_F(Forms, AboutTitleFitsItsLabel) {
  ShowMain();  // the About box's controls come after the main window's first paint
  HWND label = GetDlgItem(Form2->Handle(), IDC_ABOUT_LABEL1);
  ASSERT_NE(label, nullptr);
  const LOGFONTA font = FontOf(label);
  EXPECT_STREQ(font.lfFaceName, "Comic Sans MS");
  EXPECT_GE(font.lfHeight, win::Scale(-19));
  EXPECT_EQ(font.lfWeight, FW_BOLD);

  HDC dc = GetDC(label);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, LF_FACESIZE, face);
  SIZE size{};
  const std::string title = TextOf(label);
  ASSERT_TRUE(GetTextExtentPoint32A(dc, title.c_str(), static_cast<int>(title.size()), &size));
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  EXPECT_LE(size.cx, ClientRectOf(label).right) << "drawn in " << face << ", " << font.lfHeight;
  EXPECT_GT(size.cx, ClientRectOf(label).right / 2) << "drawn in " << face << ", " << font.lfHeight;
}

// Pictures show their bitmap at its own size from the top-left corner of the
// control: cut where it is larger, button face where it is smaller.
TEST_F(Forms, PicturesAreNeitherStretchedNorCentred) {
  struct Case {
    HWND control;
    int resource;
  };
  ShowMain();  // the About box's controls come after the main window's first paint
  for (const Case& c : {Case{Item(IDC_IMAGE1), IDB_INFO}, Case{GetDlgItem(Form2->Handle(), IDC_ABOUT_IMAGE1), IDB_LOGO}}) {
    SCOPED_TRACE(c.resource);
    // The logo is one drawing, at 200 %, made the About box's size.
    win::Bitmap original = c.resource == IDB_LOGO ? win::Bitmap(IDB_LOGO, {win::Scale(193), win::Scale(49)})
                                                  : win::Bitmap(ArtworkId(c.resource));
    const SIZE size = original.Size();
    // The info picture is 32 x 31 pixels at 96 dpi, and scaled with the
    // screen where a drawing was made for it.
    if (const int dpi = win::ScreenDpi(); c.resource == IDB_INFO && (dpi == 120 || dpi == 144 || dpi == 192)) {
      EXPECT_EQ(size.cx, MulDiv(32, dpi, 96));
      EXPECT_EQ(size.cy, MulDiv(31, dpi, 96));
    }
    const RECT client = ClientRectOf(c.control);
    HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageA(c.control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    BITMAP info{};
    GetObjectA(shown, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, client.right);
    EXPECT_EQ(info.bmHeight, client.bottom);

    HDC screen = GetDC(nullptr);
    HDC a = CreateCompatibleDC(screen);
    HDC b = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldA = SelectObject(a, shown);
    HGDIOBJ oldB = SelectObject(b, original.Handle());
    int differing = 0;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        const COLORREF expected =
            x < size.cx && y < size.cy ? GetPixel(b, x, y) : GetSysColor(COLOR_BTNFACE);
        if (GetPixel(a, x, y) != expected) ++differing;
      }
    EXPECT_EQ(differing, 0);
    SelectObject(a, oldA);
    SelectObject(b, oldB);
    DeleteDC(a);
    DeleteDC(b);
  }
}


// Buttons draw their glyph (the right half of a two-glyph bitmap when
// disabled) with its transparent colour left out, beside the caption on the
// designed side.
TEST_F(Forms, ButtonsDrawTheirGlyphOnTheirSide) {
  struct Case {
    const char* name;
    int id;
    int resource;
    int glyphs;
    bool disabled;
    bool right;  // glyph right of the caption
  };
  const Case cases[] = {
      {"Next", IDC_BITBTN1, IDB_NEXT, 2, false, true},   {"Next disabled", IDC_BITBTN1, IDB_NEXT, 2, true, true},
      {"Open", IDC_BITBTN2, IDB_OPEN, 1, false, false},  {"Back", IDC_BITBTN3, IDB_BACK, 2, false, false},
      {"Exit disabled", IDC_BITBTN4, IDB_EXIT, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND button = Item(c.id);
    EnableWindow(button, !c.disabled);
    int width, height, glyphWidth, glyphHeight;
    const std::vector<std::uint32_t> drawn = Printed(button, width, height);
    EnableWindow(button, TRUE);

    win::Bitmap bitmap(ArtworkId(c.resource));
    const std::vector<std::uint32_t> glyph = PixelsOf(bitmap.Handle(), glyphWidth, glyphHeight);
    const int cell = glyphWidth / c.glyphs;
    const int first = c.disabled ? cell : 0;
    // Drawn for the screen: the glyphs are 16 pixels (Open's 14) at 96 dpi,
    // and as many more as the screen's scale where one was drawn for it.
    if (const int dpi = win::ScreenDpi(); dpi == 96 || dpi == 120 || dpi == 144 || dpi == 192) {
      EXPECT_EQ(glyphHeight, MulDiv(c.id == IDC_BITBTN2 ? 14 : 16, dpi, 96));
    }
    const std::uint32_t transparent = glyph[static_cast<std::size_t>(glyphHeight - 1) * glyphWidth];

    std::vector<POINT> found;
    for (int oy = 0; oy + glyphHeight <= height; ++oy)
      for (int ox = 0; ox + cell <= width; ++ox) {
        bool same = true;
        for (int y = 0; y < glyphHeight && same; ++y)
          for (int x = 0; x < cell && same; ++x) {
            const std::uint32_t g = glyph[static_cast<std::size_t>(y) * glyphWidth + first + x];
            same = g == transparent || drawn[static_cast<std::size_t>(oy + y) * width + ox + x] == g;
          }
        if (same) found.push_back({ox, oy});
      }
    EXPECT_EQ(found.size(), 1u);
    if (found.size() == 1) {
      EXPECT_EQ(found[0].x + cell / 2 > width / 2, c.right);
    }
  }
}

// The lines reach the list as items that other programs can read, every
// byte kept as its character of code page 1250; a zero byte, which would end
// a list box string, shows as a blank.
TEST_F(Forms, SurfaceOperationsChangeListCaptionAndLabel) {
  ShowMain();  // the first dialog is cancelled: an empty window
  ViewerSurface& surface = *Form1;
  surface.AppendLine("old");
  surface.ClearLines();
  const std::string filled = std::string("  1  \"GAME") + std::string(12, '\xA0') + "\"  prg ";
  surface.AppendLine(filled);
  surface.AppendLine(std::string("  2  \"A\0B\"  seq ", 16));
  surface.SetCaption(" \"DISK\"  ID 2A");
  surface.SetLabel("     name.d64");

  HWND list = Item(IDC_LISTBOX1);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Form1->ListBox1.Item(0), Decoded(filled, 1250));
  EXPECT_EQ(Form1->ListBox1.Item(1), L"  2  \"A B\"  seq ");
  EXPECT_EQ(TextOf(main), " \"DISK\"  ID 2A");
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), "     name.d64");

  // The caption is bytes of the image: a zero byte in the disk name or ID
  // shows as a blank rather than ending it. The label is a file name,
  // shown whatever the code page.
  surface.SetCaption(std::string(" \"DI\0SK\"  I\0 2A", 15));
  EXPECT_EQ(TextOf(main), " \"DI SK\"  I  2A");
  const std::string name = "   łódź ゲーム 🎮.d64";
  surface.SetLabel(name);
  wchar_t label[64] = {};
  GetWindowTextW(Item(IDC_LABEL1), label, 64);
  EXPECT_EQ(NarrowPath(label), name);

  // 21 rows fit in the list; a 22nd brings the vertical scroll bar, once
  // the list is drawn again when the filling command has returned.
  auto scrollBar = [&] { return (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) != 0; };
  // Here the surface's calls stand for a command: a message through the
  // loop ends it.
  auto endCommand = [&] {
    PostMessageA(main, WM_NULL, 0, 0);
    Pump();
  };
  surface.ClearLines();
  for (int i = 0; i < 21; ++i) surface.AppendLine(filled);
  endCommand();
  EXPECT_FALSE(scrollBar());
  surface.ClearLines();
  for (int i = 0; i < 22; ++i) surface.AppendLine(filled);
  EXPECT_FALSE(scrollBar()) << "drawn while the command runs";
  endCommand();
  EXPECT_TRUE(scrollBar());
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 22);
}

// Image bytes never pass through the ANSI code page: in one of double-byte
// characters (932, when the run names it) a lead byte would take the byte
// after it, here the quote. The list's items, their drawing and the copy
// give each byte as its character of code page 1250 on any code page; the
// caption is in the ANSI code page where that is a single-byte one, and in
// 1250 too where it is not.
TEST_F(Forms, ImageBytesKeepOneCharacterEachOnAnyCodePage) {
  if (const char* expected = std::getenv("SK_UI_EXPECT_ACP")) {
    ASSERT_EQ(GetACP(), std::stoul(expected));
  }
  const std::string name = "\x82\x22" "AB\xE8\xB9\xBE";
  const std::wstring shown = L"\u201A\"AB\u010D\u0105\u013E";
  ImageBuilder().Name(name).Entry(1, 0, 0x82, name, 5).Write(dir_ / "bytes.d64");
  dialogAnswer = (dir_ / "bytes.d64").string();
  ShowMain();

  const std::wstring line = L"  5  \"" + shown + std::wstring(9, L'\u00A0') + L"\"  prg ";
  ASSERT_EQ(Form1->ListBox1.Count(), 1);
  EXPECT_EQ(NarrowPath(Form1->ListBox1.Item(0)), NarrowPath(line));
  CPINFO ansi{};
  ASSERT_TRUE(GetCPInfo(CP_ACP, &ansi));
  const std::wstring caption = ansi.MaxCharSize == 1 ? Decoded(CaptionOf(name, DefaultId), CP_ACP)
                                                     : L" \"" + shown + std::wstring(9, L'\u00A0') + L"\"  AB\u00A02A";
  wchar_t title[64] = {};
  InternalGetWindowText(main, title, 64);
  EXPECT_EQ(NarrowPath(title), NarrowPath(caption));

  CtrlKey(Item(IDC_LISTBOX1), 'C');
  // The copy is the bytes in code page 1250 whatever the title bar's code
  // page, the fill bytes of the caption and the line as spaces.
  std::wstring copied = L" \"" + shown + std::wstring(9, L'\u00A0') + L"\"  AB\u00A02A\r\n" + line + L"\r\n";
  for (wchar_t& c : copied)
    if (c == L'\u00A0') c = L' ';
  EXPECT_EQ(NarrowPath(ClipboardText()), NarrowPath(copied));

  // The row draws as the same text given as Unicode does.
  Form1->ListBox1.AddText(line);
  SetFocus(Item(IDC_BITBTN1));
  int width = 0, height = 0;
  const std::vector<std::uint32_t> drawn = Printed(Item(IDC_LISTBOX1), width, height);
  const auto row = [&](int i) {
    const auto from = drawn.begin() + static_cast<std::ptrdiff_t>(i) * Form1->ListBox1.RowHeight() * width;
    return std::vector<std::uint32_t>(from, from + Form1->ListBox1.RowHeight() * width);
  };
  EXPECT_EQ(row(0), row(1));
  EXPECT_NE(row(0), row(2)) << "the row has text";
}

TEST_F(Forms, FirstShowOpensTheChosenImageWithTheDialogSettings) {
  ImageBuilder().Name("GAMES").Entry(1, 0, 0x82, "GAME", 17).Entry(1, 1, 0xC1, "NOTES", 2).Write(dir_ / "games.d64");
  dialogAnswer = (dir_ / "games.d64").string();
  ShowMain();

  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].owner, main);
  // Every image's kind first, then the 1541's images alone.
  constexpr char filter[] =
      "All disk images\0*.d64;*.d71;*.d81;*.d80;*.d82;*.g64;*.t64;*.prg;*.p0?;*.s0?;*.u0?;*.r0?;*.zip;*.gz;*.d6z;*.d7z;*.d8z\0"
      "D64\0*.d64\0\0";
  EXPECT_EQ(dialogs[0].filter, std::string(filter, sizeof filter - 1));
  EXPECT_EQ(dialogs[0].defaultExt, "d64");
  EXPECT_EQ(dialogs[0].flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER));
  EXPECT_FALSE(dialogs[0].hasTitle);
  EXPECT_FALSE(dialogs[0].hasInitialDir);

  EXPECT_EQ(TextOf(main), CaptionOf("GAMES", DefaultId));
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), std::string(11, ' ') + "games.d64");
  ASSERT_EQ(Form1->ListBox1.Count(), 2);
  EXPECT_EQ(Form1->ListBox1.Item(0), Decoded(" 17  \"" + PaddedName("GAME") + "\"  prg ", 1250));
  EXPECT_EQ(Form1->ListBox1.Item(1), Decoded("  2  \"" + PaddedName("NOTES") + "\"  seq<", 1250));
}

TEST_F(Forms, CancelledFirstDialogLeavesAnEmptyWindow) {
  // Browsing elsewhere and then cancelling leaves the folder that Next and
  // Back open their names in where it was.
  const std::string before = CurrentDirectory();
  std::filesystem::create_directory(dir_ / "elsewhere");
  dialogWandersTo = (dir_ / "elsewhere").string();
  ShowMain();
  dialogWandersTo.clear();
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(TextOf(main), "Sektorskop");
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), "");
  EXPECT_EQ(Form1->ListBox1.Count(), 0);
  EXPECT_TRUE(IsWindow(main));
}

// The dialog moves the process into the folders the user browses. When the
// change into the chosen file's folder then fails, the folder and the list
// of names are both still the old ones, so Next goes on where it was.
TEST_F(Forms, AFailedChangeAfterTheDialogKeepsTheFolderAndTheList) {
  OpenMiddleOfThree();
  const std::string before = CurrentDirectory();
  std::filesystem::create_directory(dir_ / "elsewhere");
  dialogWandersTo = (dir_ / "elsewhere").string();
  dialogAnswer = (dir_ / "missing" / "x.d64").string();
  AltKey(main, 'o');
  Pump();
  dialogWandersTo.clear();
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].caption, "Sektorskop");
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
  Form1->BitBtn1Click();
  EXPECT_EQ(TextOf(main), CaptionOf("THIRD", DefaultId));
}

// Enter presses the focused button, or Next from anywhere else; Alt with an
// underlined letter presses its button and leaves the focus where it was, so
// that a later Enter still runs Next.
TEST_F(Forms, KeysPressTheButtons) {
  OpenMiddleOfThree();
  enum Press { Enter, AltN, AltO, AltB, DoubleClick };
  struct Case {
    const char* name;
    int focus;
    Press key;
    const char* shows;  // the disk shown afterwards
    std::size_t dialogsAfter;
    std::size_t notices = 0;
    bool nextDisabled = false;
  };
  const Case cases[] = {
      {"Enter on the list runs Next", IDC_LISTBOX1, Enter, "THIRD", 1},
      {"Enter on the list with Next disabled", IDC_LISTBOX1, Enter, "SECOND", 1, 0, true},
      {"Enter on Back with Next disabled", IDC_BITBTN3, Enter, "FIRST", 1, 0, true},
      {"Enter on Next", IDC_BITBTN1, Enter, "THIRD", 1},
      {"Enter on Back", IDC_BITBTN3, Enter, "FIRST", 1},
      {"Enter on Open", IDC_BITBTN2, Enter, "SECOND", 2},
      {"Alt+N", IDC_LISTBOX1, AltN, "THIRD", 1},
      {"Alt+B", IDC_LISTBOX1, AltB, "FIRST", 1},
      {"Alt+O", IDC_BITBTN3, AltO, "SECOND", 2},
      // Two clicks, two steps: the second one goes past the last image.
      {"double click on Next", IDC_BITBTN1, DoubleClick, "THIRD", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    Form1->BitBtn2Click();  // back to b, the middle image
    ASSERT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
    EnableWindow(Item(IDC_BITBTN1), !c.nextDisabled);
    SetFocus(Item(c.focus));
    ASSERT_EQ(GetFocus(), Item(c.focus));
    switch (c.key) {
      case Enter: Key(Item(c.focus), VK_RETURN); break;
      case AltN: AltKey(Item(c.focus), 'n'); break;
      case AltO: AltKey(Item(c.focus), 'o'); break;
      case AltB: AltKey(Item(c.focus), 'b'); break;
      case DoubleClick: DoubleClickOn(Item(c.focus)); break;
    }
    messageBoxes.clear();
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), CaptionOf(c.shows, DefaultId));
    EXPECT_EQ(dialogs.size(), c.dialogsAfter);
    EXPECT_EQ(messageBoxes.size(), c.notices);
    EXPECT_EQ(GetFocus(), Item(c.focus));
    EnableWindow(Item(IDC_BITBTN1), TRUE);
  }
}

// Esc closes the main window from the list, every button and the window
// itself; so do Exit and Alt+E. Closing it ends the program.
TEST_F(Forms, EscAndExitCloseTheMainWindow) {
  enum Action { Esc, ClickExit, AltE, EnterOnExit };
  struct Case {
    const char* name;
    int focus;  // 0: the window itself
    Action action;
  };
  const Case cases[] = {
      {"Esc on the list", IDC_LISTBOX1, Esc},   {"Esc on Next", IDC_BITBTN1, Esc},
      {"Esc on Open", IDC_BITBTN2, Esc},        {"Esc on Back", IDC_BITBTN3, Esc},
      {"Esc on Exit", IDC_BITBTN4, Esc},        {"Esc on the window", 0, Esc},
      {"Exit clicked", IDC_LISTBOX1, ClickExit}, {"Alt+E", IDC_LISTBOX1, AltE},
      {"Enter on Exit", IDC_BITBTN4, EnterOnExit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyForms();
    CreateForms();
    ShowMain();  // the dialog is cancelled: an empty window
    // The window passes the focus on to a control while one can take it,
    // so the window keeps the focus itself only with all of them disabled.
    HWND focus = c.focus ? Item(c.focus) : main;
    if (!c.focus)
      for (int id : {IDC_LISTBOX1, IDC_BITBTN1, IDC_BITBTN2, IDC_BITBTN3, IDC_BITBTN4}) EnableWindow(Item(id), FALSE);
    SetFocus(focus);
    ASSERT_EQ(GetFocus(), focus);
    switch (c.action) {
      case Esc: Key(focus, VK_ESCAPE); break;
      case ClickExit: Click(Item(IDC_BITBTN4)); break;
      case AltE: AltKey(focus, 'e'); break;
      case EnterOnExit: Key(focus, VK_RETURN); break;
    }
    EXPECT_FALSE(Pump()) << "the program goes on";
    EXPECT_FALSE(IsWindow(main));
  }
}

TEST_F(Forms, NoticesAndErrorsGoToTheirMessageBoxes) {
  OpenMiddleOfThree();
  Key(Item(IDC_LISTBOX1), VK_RETURN);  // to c, the last
  Key(Item(IDC_LISTBOX1), VK_RETURN);  // past the end: the notice
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].owner, main);
  EXPECT_EQ(messageBoxes[0].text, "This is last .d64 file! ");
  EXPECT_EQ(messageBoxes[0].caption, "Information");
  EXPECT_EQ(messageBoxes[0].type, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));

  // An image that went away after the folder was listed: the exception of
  // the failed read ends the handler in the error box, and the program goes on.
  std::filesystem::remove(dir_ / "b.d64");
  messageBoxes.clear();
  SetFocus(Item(IDC_BITBTN3));
  Key(Item(IDC_BITBTN3), VK_RETURN);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, "File not found.");
  EXPECT_EQ(messageBoxes[0].caption, "Sektorskop");
  EXPECT_EQ(messageBoxes[0].type, static_cast<UINT>(MB_ICONSTOP | MB_OK));
  EXPECT_EQ(TextOf(main), CaptionOf("THIRD", DefaultId));
  EXPECT_TRUE(IsWindowVisible(main));

  // A read that fails part-way, of the image after the missing one (where
  // the failed Back left the position): the box opens over the 24 lines
  // that arrived, and the list, which holds back its drawing while it
  // fills, has drawn them, with its scroll bar.
  ImageBuilder cut;
  cut.Name("CUT").Chain({1, 2, 3, 4});
  for (std::uint8_t sector = 1; sector <= 3; ++sector)
    for (int slot = 0; slot < 8; ++slot) cut.Entry(sector, slot, 0x82, "GAME", 1);
  cut.Entry(4, 0, 0x82, "LOST", 1).Write(dir_ / "c.d64", 91392 + 4 * 256);
  messageBoxes.clear();
  Key(Item(IDC_LISTBOX1), VK_RETURN);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, "Read beyond end of file.");
  EXPECT_EQ(messageBoxes[0].listLines, 24);
  EXPECT_TRUE(messageBoxes[0].listScrolls);
  EXPECT_EQ(TextOf(main), CaptionOf("CUT", DefaultId));
}

// A click that does not come through the message loop, sent from another
// thread as another program or an accessibility tool would send it: the list
// still draws the new image once the command is over.
TEST_F(Forms, ACommandSentFromElsewhereStillRedrawsTheList) {
  OpenMiddleOfThree();
  WriteLongImage(dir_ / "c.d64");
  HWND list = Item(IDC_LISTBOX1);
  HWND next = Item(IDC_BITBTN1);
  std::atomic<bool> sent{false};
  std::thread other([&] {
    SendMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_BITBTN1, BN_CLICKED), reinterpret_cast<LPARAM>(next));
    sent = true;
  });
  // The sent message is handled while this thread looks at its queue.
  while (!sent) {
    ASSERT_TRUE(Pump());
    Sleep(1);
  }
  other.join();
  ASSERT_TRUE(Pump());
  EXPECT_EQ(TextOf(main), CaptionOf("LONG", DefaultId));
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 24);
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) << "the list has not drawn again";
}

// A click on the info picture shows the About box modally. Its credit lines
// ask the shell for their pages and leave it open; Esc does nothing there;
// Enter closes it. The test's keys and clicks wait in the queue for the
// About box's own message loop.
// A shell that does not know the "URL:" form fails with 32 or less (Wine's
// says 31): the bare address is asked for next.
TEST_F(Forms, InfoPictureShowsTheAboutBoxModally) {
  ShowMain();
  HWND about = Form2->Handle();
  HWND ok = GetDlgItem(about, IDOK);
  const std::string idea = "https://example.org/sektorskop/idea", code = "https://example.org/sektorskop/code";
  struct Case {
    INT_PTR result;  // of every shell call
    std::vector<std::string> pages;
  };
  for (const Case& c : {Case{33, {"URL:" + idea, "URL:" + code}},
                        Case{32, {"URL:" + idea, idea, "URL:" + code, code}},
                        Case{31, {"URL:" + idea, idea, "URL:" + code, code}}}) {
    SCOPED_TRACE(c.result);
    shellCalls.clear();
    shellResult = c.result;
    Click(Item(IDC_IMAGE1));
    Key(ok, VK_ESCAPE);
    Click(GetDlgItem(about, IDC_ABOUT_LABEL4));
    Click(GetDlgItem(about, IDC_ABOUT_LABEL2));
    Key(ok, VK_RETURN);
    ASSERT_TRUE(Pump());

    ASSERT_EQ(shellCalls.size(), c.pages.size());
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE(c.pages[i]);
      EXPECT_EQ(shellCalls[i].owner, nullptr);
      EXPECT_EQ(shellCalls[i].verb, "open");
      EXPECT_EQ(shellCalls[i].file, c.pages[i]);
      EXPECT_TRUE(shellCalls[i].noParameters);
      EXPECT_TRUE(shellCalls[i].noDirectory);
      EXPECT_EQ(shellCalls[i].show, SW_SHOWMAXIMIZED);
      EXPECT_TRUE(shellCalls[i].aboutVisible);
      EXPECT_FALSE(shellCalls[i].mainEnabled);
    }
    EXPECT_FALSE(IsWindowVisible(about));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindow(main));
  }
}

TEST_F(Forms, AboutBoxClosesWithOkEnterAndTheCloseBox) {
  ShowMain();
  HWND about = Form2->Handle();
  HWND ok = GetDlgItem(about, IDOK);
  enum Action { Enter, ClickOk, CloseBox };
  struct Case {
    const char* name;
    Action action;
    int result;
  };
  for (const Case& c : {Case{"Enter", Enter, IDOK}, Case{"OK clicked", ClickOk, IDOK},
                        Case{"close box", CloseBox, IDCANCEL}}) {
    SCOPED_TRACE(c.name);
    // The focus comes back to where it was in the main window.
    SetFocus(Item(IDC_BITBTN3));
    ASSERT_EQ(GetFocus(), Item(IDC_BITBTN3));
    Key(ok, VK_ESCAPE);  // no binding: the box stays
    switch (c.action) {
      case Enter: Key(ok, VK_RETURN); break;
      case ClickOk: Click(ok); break;
      case CloseBox: PostMessageA(about, WM_CLOSE, 0, 0); break;
    }
    EXPECT_EQ(Form2->ShowModal(), c.result);
    EXPECT_FALSE(IsWindowVisible(about));
    EXPECT_TRUE(IsWindowEnabled(main));
    Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), Item(IDC_BITBTN3));
  }
}



// The windows of a form go before the fonts and pictures that its controls
// were given: while each control is destroyed, what it shows still exists.
std::vector<std::string> goneAtDestroy;
int controlsDestroyed = 0;

LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam) {
  const auto& m = *reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && m.message == WM_DESTROY && (GetWindowLongA(m.hwnd, GWL_STYLE) & WS_CHILD) &&
      (ClassOf(GetParent(m.hwnd)) == "TForm1" || ClassOf(GetParent(m.hwnd)) == "TForm2")) {
    ++controlsDestroyed;
    const std::string name = ClassOf(GetParent(m.hwnd)) + " control " + std::to_string(GetDlgCtrlID(m.hwnd));
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(m.hwnd, WM_GETFONT, 0, 0));
    if (font && GetObjectType(font) != OBJ_FONT) goneAtDestroy.push_back(name + ": its font");
    if (ClassOf(m.hwnd) == "Static")
      if (HGDIOBJ image = reinterpret_cast<HGDIOBJ>(SendMessageA(m.hwnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
          image && GetObjectType(image) != OBJ_BITMAP)
        goneAtDestroy.push_back(name + ": its picture");
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Forms, WindowsGoBeforeTheFontsAndPicturesTheyShow) {
  ShowMain();
  goneAtDestroy.clear();
  controlsDestroyed = 0;
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchDestroy, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  DestroyForms();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(controlsDestroyed, 7 + 4 + 5);  // the controls of both forms, the find line's too
  EXPECT_EQ(goneAtDestroy, std::vector<std::string>{});
  CreateForms();
}

// A row is the line's bytes as characters of code page 1250 (0xE8 is a č
// there, an è in 1252), in the list's font, 2 pixels from the left and
// centred in the row; the selected row in the highlight colours.
TEST_F(Forms, ListRowsShowTheirBytesInCodePage1250) {
  Form1->AppendLine("\xE8" "E\xE8");
  HWND list = Item(IDC_LISTBOX1);
  RECT row;
  ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)), LB_ERR);
  ASSERT_EQ(row.bottom - row.top, 12);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, row.right, row.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, canvas);
  auto pixels = [&] {
    int width, height;
    SelectObject(dc, oldBitmap);
    std::vector<std::uint32_t> p = PixelsOf(canvas, width, height);
    SelectObject(dc, canvas);
    return p;
  };
  // The row as it should look: the background, then the text in its colour.
  auto expected = [&](const wchar_t* text, bool selected) {
    FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOutW(dc, 2, (row.bottom - row.top - metrics.tmHeight) / 2, text, lstrlenW(text));
    SelectObject(dc, oldFont);
    return pixels();
  };
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    const std::vector<std::uint32_t> inCodePage1250 = expected(L"\u010D" L"E\u010D", selected);
    const std::vector<std::uint32_t> inCodePage1252 = expected(L"\u00E8" L"E\u00E8", selected);
    ASSERT_NE(inCodePage1250, inCodePage1252) << "the font draws č and è alike";

    PatBlt(dc, 0, 0, row.right, row.bottom, BLACKNESS);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = IDC_LISTBOX1;
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = row;
    SendMessageA(main, WM_DRAWITEM, IDC_LISTBOX1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(pixels(), inCodePage1250);
  }
  SelectObject(dc, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(dc);
}

// The first dropped file opens as if chosen in the Open dialog: its folder
// is the one Next goes on in. A folder opens its first image; what cannot be
// opened is reported in the error box.
TEST_F(Forms, DroppedFilesOpenAsIfChosen) {
  OpenMiddleOfThree();
  const std::filesystem::path other = dir_ / "other disks";
  std::filesystem::create_directories(other / "aa folder.d64");  // listed first, but no image
  ImageBuilder().Name("SPACED").Write(other / "x y.D64");
  ImageBuilder().Name("LAST").Write(other / "z.d64");
  std::filesystem::create_directory(dir_ / "no images");
  const std::filesystem::path broken = dir_ / "broken";
  std::filesystem::create_directory(broken);
  ImageBuilder().Name("CUT").Write(broken / "1 cut.d64", 0x16500);
  ImageBuilder().Name("FINE").Write(broken / "2 fine.d64");
  std::ofstream(other / "notes.txt") << "not a disk, but long enough to be read as one? no: never read";

  struct Case {
    const char* name;
    std::vector<std::filesystem::path> dropped;
    const char* shows;
    const char* error;  // in the error box, or nullptr
    const char* next;   // shown by Next afterwards; nullptr: the last-image notice
  };
  const Case cases[] = {
      {"a file of another folder", {other / "x y.D64"}, "SPACED", nullptr, "LAST"},
      {"several files: the first", {other / "z.d64", other / "x y.D64"}, "LAST", nullptr, nullptr},
      {"a folder: its first image", {other}, "SPACED", nullptr, "LAST"},
      {"a folder without images", {dir_ / "no images"}, "SECOND", "File not found.", "THIRD"},
      {"an image too short", {broken / "1 cut.d64"}, "SECOND", "Read beyond end of file.", "FINE"},
      // Neither a folder nor an image: a notice, and the folder stays.
      {"a text file", {other / "notes.txt"}, "SECOND", NotAnImageNotice, "THIRD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->BitBtn2Click();  // back to b, the middle image
    ASSERT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
    messageBoxes.clear();
    PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles(c.dropped)), 0);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), CaptionOf(c.shows, DefaultId));
    if (c.error) {
      const bool notice = c.error == std::string(NotAnImageNotice);
      ASSERT_EQ(messageBoxes.size(), 1u);
      EXPECT_EQ(messageBoxes[0].text, c.error);
      EXPECT_EQ(messageBoxes[0].caption, notice ? "Information" : "Sektorskop");
      EXPECT_EQ(messageBoxes[0].type, static_cast<UINT>(notice ? MB_ICONINFORMATION | MB_OK : MB_ICONSTOP | MB_OK));
    } else {
      EXPECT_TRUE(messageBoxes.empty());
    }
    messageBoxes.clear();
    Key(Item(IDC_LISTBOX1), VK_RETURN);
    ASSERT_TRUE(Pump());
    if (c.next) {
      EXPECT_EQ(TextOf(main), CaptionOf(c.next, DefaultId));
      EXPECT_TRUE(messageBoxes.empty());
    } else {
      ASSERT_EQ(messageBoxes.size(), 1u);
      EXPECT_EQ(messageBoxes[0].text, LastImageNotice);
    }
  }
}

// F5 lists the folder again: images added since become reachable, removed
// ones are passed over. The shown image is not read again and nothing on
// screen changes.
TEST_F(Forms, F5ListsTheFolderAgainAndLeavesTheScreenAsItIs) {
  OpenMiddleOfThree();
  HWND list = Item(IDC_LISTBOX1);
  const std::string label = TextOf(Item(IDC_LABEL1));
  const std::wstring line = Form1->ListBox1.Item(0);
  ImageBuilder().Name("BEFORE").Write(dir_ / "a2.d64");
  ImageBuilder().Name("AFTER").Write(dir_ / "bb.d64");
  std::filesystem::remove(dir_ / "c.d64");
  ImageBuilder().Name("REWRITTEN").Write(dir_ / "b.d64");

  Key(list, VK_F5);
  ASSERT_TRUE(Pump());
  EXPECT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), label);
  ASSERT_EQ(Form1->ListBox1.Count(), 1);
  EXPECT_EQ(Form1->ListBox1.Item(0), line);

  Key(list, VK_RETURN);
  ASSERT_TRUE(Pump());
  EXPECT_EQ(TextOf(main), CaptionOf("AFTER", DefaultId));
  Key(list, VK_RETURN);  // c went away: bb is the last
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, LastImageNotice);
  for (const char* back : {"REWRITTEN", "BEFORE", "FIRST"}) {
    AltKey(list, 'b');
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), CaptionOf(back, DefaultId));
  }
}

// The mouse's back and forward buttons run Back and Next wherever the
// pointer is over the window; so do a keyboard's browser keys.
TEST_F(Forms, MouseBackAndForwardButtonsRunBackAndNext) {
  OpenMiddleOfThree();
  struct Case {
    const char* name;
    int id;  // the control under the pointer; 0: the window itself
    WORD button;  // 0: the browser key instead
    const char* shows;
  };
  const Case cases[] = {
      {"back over the list", IDC_LISTBOX1, XBUTTON1, "FIRST"},
      {"forward over the list", IDC_LISTBOX1, XBUTTON2, "THIRD"},
      {"forward over Back", IDC_BITBTN3, XBUTTON2, "THIRD"},
      {"back over the label", IDC_LABEL1, XBUTTON1, "FIRST"},
      {"forward over the picture", IDC_IMAGE1, XBUTTON2, "THIRD"},
      {"back over the window", 0, XBUTTON1, "FIRST"},
      {"the browser's back key", IDC_LISTBOX1, 0, "FIRST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->BitBtn2Click();
    ASSERT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
    HWND target = c.id ? Item(c.id) : main;
    if (c.button) {
      PostMessageA(target, WM_XBUTTONDOWN, MAKEWPARAM(c.button == XBUTTON1 ? MK_XBUTTON1 : MK_XBUTTON2, c.button),
                   MAKELPARAM(3, 3));
      PostMessageA(target, WM_XBUTTONUP, MAKEWPARAM(0, c.button), MAKELPARAM(3, 3));
    } else {
      SetFocus(target);
      SendMessageA(target, WM_APPCOMMAND, reinterpret_cast<WPARAM>(target),
                   MAKELPARAM(0, APPCOMMAND_BROWSER_BACKWARD | FAPPCOMMAND_KEY));
    }
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), CaptionOf(c.shows, DefaultId));
    EXPECT_TRUE(messageBoxes.empty());
  }
}

// Ctrl+C and Ctrl+Insert copy the shown image as Unicode text: the caption,
// then every line, as the list draws them (code page 1250, the 0xA0 fill
// bytes as spaces), each ended by CRLF. Before any image was shown, nothing
// is copied.
TEST_F(Forms, CtrlCAndCtrlInsertCopyTheShownImageAsText) {
  // Bytes that are other letters in 1250 than in 1252.
  const std::string highName = "\xC8" "ESK\xDD DISK";
  ImageBuilder()
      .Name(highName)
      .Entry(1, 0, 0x82, "\xE8" "ERVEN\xDD \xB9", 17)
      .Entry(1, 1, 0xC1, "\x8A" "KOLA \xF8", 1000)
      .Write(dir_ / "high.d64");
  ImageBuilder().Name("EMPTY").Write(dir_ / "empty.d64");
  // The text as the user reads it on screen.
  auto onScreen = [&](const std::string& diskName) {
    std::wstring text = Decoded(CaptionOf(diskName, DefaultId), 1250) + L"\r\n";
    for (int i = 0; i < Form1->ListBox1.Count(); ++i) text += Form1->ListBox1.Item(i) + L"\r\n";
    for (wchar_t& ch : text)
      if (ch == L'\u00A0') ch = L' ';
    return text;
  };
  enum Press { CtrlC, CtrlInsert };
  auto press = [&](Press key) { CtrlKey(Item(IDC_LISTBOX1), key == CtrlC ? 'C' : VK_INSERT); };

  ShowMain();  // the dialog cancelled: nothing shown, nothing to copy
  SetClipboard(L"the user's");
  press(CtrlC);
  EXPECT_EQ(ClipboardText(), L"the user's");

  struct Case {
    const char* image;
    std::string diskName;
    Press key;
    int lines;
  };
  for (const Case& c : {Case{"high.d64", highName, CtrlC, 2}, Case{"high.d64", highName, CtrlInsert, 2},
                        Case{"empty.d64", "EMPTY", CtrlC, 0}}) {
    SCOPED_TRACE(std::string(c.image) + (c.key == CtrlC ? " Ctrl+C" : " Ctrl+Insert"));
    dialogAnswer = (dir_ / c.image).string();
    Form1->BitBtn2Click();
    ASSERT_EQ(Form1->ListBox1.Count(), c.lines);
    SetClipboard(L"the user's");
    press(c.key);
    EXPECT_EQ(NarrowPath(ClipboardText()), NarrowPath(onScreen(c.diskName)));
    EXPECT_TRUE(messageBoxes.empty());
  }
}

// Ctrl+2 and Ctrl+3, or their radio items in the system menu, show the
// listing that a C64 prints for the disk, in its upper-case/graphics and its
// lower/upper-case set; Ctrl+1 the window's own lines again, the view of
// every start. The view stays from image to image, through an error too. The
// items are the listing's text, and the copy is that text, a line a row.
TEST_F(Forms, TheViewsShowTheC64ListingInEitherSetAndTheOwnLines) {
  ImageBuilder().Name("GAMES").Entry(1, 0, 0x82, "GAME", 17).Entry(1, 1, 0xC1, "NOTES", 2).Write(dir_ / "a.d64");
  ImageBuilder tools;
  tools.Name("TOOLS").Entry(1, 0, 0x83, "EDIT", 9).Sector(0)[4] = 21;  // track 1: 21 blocks free
  tools.Write(dir_ / "b.d64");
  ImageBuilder cut;  // ends before its second directory sector
  cut.Name("CUT").Chain({1, 2}).Entry(1, 0, 0x82, "GAME", 1).Write(dir_ / "c.d64", 91392 + 2 * 256);
  dialogAnswer = (dir_ / "a.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  HMENU menu = GetSystemMenu(main, FALSE);
  const auto checked = [&] {
    std::vector<int> ids;
    for (int id : {IDM_VIEW_OWN, IDM_VIEW_UPPER, IDM_VIEW_LOWER}) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_STATE;
      EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(id), FALSE, &info));
      EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
      if (info.fState & MFS_CHECKED) ids.push_back(id);
    }
    return ids;
  };
  EXPECT_EQ(checked(), std::vector<int>{IDM_VIEW_OWN});

  enum How { CtrlDigit, SystemMenu, Enter };
  struct Case {
    const char* name;
    How how;
    WPARAM what;  // the digit or the menu item
    int view;     // the radio item checked after
    std::vector<std::string> items;  // UTF-8; empty: the own lines
    int rowHeight;
    const char* box;
  };
  const std::string fill(12, '\xA0');
  const std::string free(13, ' ');  // the drive's line goes on in spaces
  const int cell = win::Scale(8);   // a glyph cell a row, from the sheet drawn for the screen's scale
  const Case cases[] = {
      {"Ctrl+2: upper case and graphics", CtrlDigit, '2', IDM_VIEW_UPPER,
       {"0 \"GAMES           \" AB 2A", "17   \"GAME\"             PRG   ", "2    \"NOTES\"            SEQ< ",
        "0 BLOCKS FREE." + free}, cell, nullptr},
      {"Next keeps the view", Enter, 0, IDM_VIEW_UPPER,
       {"0 \"TOOLS           \" AB 2A", "9    \"EDIT\"             USR  ", "21 BLOCKS FREE." + free}, cell, nullptr},
      {"the system menu: lower and upper case", SystemMenu, IDM_VIEW_LOWER, IDM_VIEW_LOWER,
       {"0 \"tools           \" ab 2a", "9    \"edit\"             usr  ", "21 blocks free." + free}, cell, nullptr},
      {"a read error part-way: what was read", Enter, 0, IDM_VIEW_LOWER,
       {"0 \"cut             \" ab 2a", "1    \"game\"             prg  ", "0 blocks free." + free}, cell,
       "Read beyond end of file."},
      {"Ctrl+1: the own lines", CtrlDigit, '1', IDM_VIEW_OWN, {}, win::Scale(12), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messageBoxes.clear();
    if (c.how == CtrlDigit) CtrlKey(list, c.what);
    if (c.how == SystemMenu) SendMessageA(main, WM_SYSCOMMAND, c.what, 0);
    if (c.how == Enter) Key(list, VK_RETURN);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(checked(), std::vector<int>{c.view});
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), c.rowHeight);
    ASSERT_EQ(messageBoxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(messageBoxes[0].text, c.box);
    }

    std::vector<std::string> items;
    for (int i = 0; i < Form1->ListBox1.Count(); ++i) items.push_back(NarrowPath(Form1->ListBox1.Item(i)));
    std::string copy;
    if (c.items.empty()) {
      const std::string own = "  1  \"GAME" + fill + "\"  prg ";
      EXPECT_EQ(items, std::vector<std::string>{NarrowPath(Decoded(own, 1250))});
      copy = " \"CUT" + std::string(13, ' ') + "\"  AB 2A\r\n  1  \"GAME" + std::string(12, ' ') + "\"  prg \r\n";
    } else {
      EXPECT_EQ(items, c.items);
      for (const std::string& line : c.items) copy += line + "\r\n";
    }
    CtrlKey(list, 'C');
    EXPECT_EQ(NarrowPath(ClipboardText()), copy);
  }
}

// The taskbar's rule: a visible top-level window gets a button when it is
// unowned and no tool window, or when it asks for one.
bool GetsTaskbarButton(HWND hwnd) {
  const LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  return IsWindowVisible(hwnd) && ((ex & WS_EX_APPWINDOW) || (!GetWindow(hwnd, GW_OWNER) && !(ex & WS_EX_TOOLWINDOW)));
}

BOOL CALLBACK CollectButtonWindow(HWND hwnd, LPARAM windows) {
  if (GetsTaskbarButton(hwnd)) reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> ButtonWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectButtonWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The taskbar button and Alt+Tab show the application's title whatever the
// main window's caption says: the one window of the program that gets a
// button is the application window, which owns the main window. Minimizing
// the main window takes the program to the taskbar; the taskbar's click
// brings it back, active where it was.
TEST_F(Forms, TheTaskbarButtonIsTheApplicationsTitledSektorskop) {
  OpenMiddleOfThree();
  HWND app = win::App.Handle();
  ASSERT_EQ(ButtonWindows(), std::vector<HWND>{app});
  EXPECT_EQ(TextOf(app), "Sektorskop");
  EXPECT_EQ(GetWindow(main, GW_OWNER), app);
  Form1->BitBtn1Click();  // the image on screen is no longer the one first shown
  ASSERT_TRUE(Pump());
  SetFocus(Item(IDC_BITBTN3));

  SendMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(app));
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_EQ(ButtonWindows(), std::vector<HWND>{app});

  SendMessageA(app, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(IsIconic(app));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), Item(IDC_BITBTN3));
  EXPECT_EQ(TextOf(main), CaptionOf("THIRD", DefaultId));
  ASSERT_EQ(Form1->ListBox1.Count(), 1);
  EXPECT_EQ(Form1->ListBox1.Item(0), Decoded("  3  \"" + PaddedName("THREE") + "\"  prg ", 1250));
  EXPECT_EQ(dialogs.size(), 1u);

  // Activated through its button while not minimized, it hands on too.
  SetActiveWindow(app);
  ASSERT_TRUE(Pump());
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), Item(IDC_BITBTN3));
}

// The underlined letters of the buttons follow the system's setting: hidden
// until Alt is pressed where the system hides them, else always shown.
TEST_F(Forms, UnderlinedLettersShowAsTheSystemSaysOrOnceAltIsPressed) {
  BOOL before = FALSE;
  SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &before, 0);
  std::vector<std::uint32_t> alwaysShown;
  for (BOOL always : {TRUE, FALSE}) {
    SCOPED_TRACE(always ? "always shown" : "hidden until Alt");
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(always)), 0);
    DestroyForms();
    CreateForms();
    ShowMain();
    HWND next = Item(IDC_BITBTN1);
    EXPECT_EQ((SendMessageA(next, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0, !always);
    const std::vector<std::uint32_t> first = Printed(next);
    PostMessageA(Item(IDC_LISTBOX1), WM_SYSKEYDOWN, VK_MENU, 1 | 1 << 29);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(SendMessageA(next, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL, 0);
    const std::vector<std::uint32_t> afterAlt = Printed(next);
    if (always) {
      EXPECT_EQ(first, afterAlt);
      alwaysShown = afterAlt;
    } else {
      EXPECT_NE(first, afterAlt);
      EXPECT_EQ(afterAlt, alwaysShown);
    }
  }
  SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(before)), 0);
}

// SEQ files whose texts are their names, one sector each on track 17, so
// that a file view's first line tells which entry it shows.
void WriteNamedFiles(const std::filesystem::path& path, const std::vector<std::string>& names) {
  ImageBuilder image;
  image.Name("NAMED").BlankBam();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int slot = static_cast<int>(i);
    image.Entry(1, slot, 0x81, names[i], 1);
    image.Sector(1)[slot * 32 + 4] = static_cast<std::uint8_t>(i);  // track 17, sector i
    std::uint8_t* sector = image.Bytes().data() + D64Geometry.SectorOffset(17, static_cast<unsigned>(i));
    sector[0] = 0;  // the last sector, its last byte at 1 + the text's length
    sector[1] = static_cast<std::uint8_t>(names[i].size() + 1);
    std::memcpy(sector + 2, names[i].data(), names[i].size());
  }
  image.Write(path);
}

// F3 opens the file of the row the list is on, from any control of the
// window: the selected row, or the focus row when none is selected (right
// after an image opens, or once Next or Back has been clicked). A C64
// listing's header and BLOCKS FREE lines are no entries: there F3 opens
// nothing and asks nothing.
TEST_F(Forms, F3OpensTheRowTheListIsOnFromAnyControl) {
  WriteNamedFiles(dir_ / "a.d64", {"ONE", "TWO", "THREE"});
  WriteNamedFiles(dir_ / "b.d64", {"FOUR", "FIVE"});
  WriteNamedFiles(dir_ / "c.d64", {});
  dialogAnswer = (dir_ / "a.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  enum Before { Opened, NextClicked, BackClicked, Selected, FocusRow };
  struct Case {
    const char* name;
    TForm1::ListView view;
    Before before;
    const char* image;  // opened first
    int row;            // selected, or made the focus row
    int focus;          // where F3 is pressed: 0 for where the focus is
    const char* opens;  // the view's first line; nullptr: none opens
  };
  using View = TForm1::ListView;
  const Case cases[] = {
      {"right after the image opens", View::Own, Opened, "a.d64", 0, 0, "ONE"},
      {"from Exit, right after the image opens", View::Own, Opened, "a.d64", 0, IDC_BITBTN4, "ONE"},
      {"after a click on Next", View::Own, NextClicked, "a.d64", 0, 0, "FOUR"},
      {"after a click on Back", View::Own, BackClicked, "b.d64", 0, 0, "ONE"},
      {"a selected row, from Open", View::Own, Selected, "a.d64", 2, IDC_BITBTN2, "THREE"},
      {"the focus row, none selected", View::Own, FocusRow, "a.d64", 1, 0, "TWO"},
      {"an image without entries", View::Own, Opened, "c.d64", 0, 0, nullptr},
      {"a C64 view after a click on Next: its header", View::UpperGraphics, NextClicked, "a.d64", 0, 0, nullptr},
      {"a C64 view, an entry selected", View::UpperGraphics, Selected, "a.d64", 1, 0, "ONE"},
      {"a C64 view, the focus row an entry", View::LowerUpper, FocusRow, "b.d64", 2, 0, "five"},
      {"a C64 view, BLOCKS FREE selected", View::UpperGraphics, Selected, "a.d64", 4, 0, nullptr},
      {"a C64 view, BLOCKS FREE the focus row", View::LowerUpper, FocusRow, "b.d64", 3, IDC_BITBTN1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->ShowView(c.view);
    dialogAnswer = (dir_ / c.image).string();
    Form1->BitBtn2Click();
    SetFocus(list);
    switch (c.before) {
      case Opened: break;
      case NextClicked:
      case BackClicked:
        Click(Item(c.before == NextClicked ? IDC_BITBTN1 : IDC_BITBTN3));
        ASSERT_TRUE(Pump());
        ASSERT_EQ(GetFocus(), Item(c.before == NextClicked ? IDC_BITBTN1 : IDC_BITBTN3));
        break;
      case Selected: SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.row), 0); break;
      case FocusRow: SendMessageA(list, LB_SETCARETINDEX, static_cast<WPARAM>(c.row), FALSE); break;
    }
    if (c.before != Selected) {
      ASSERT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "a row is selected";
    }
    if (c.focus) SetFocus(Item(c.focus));
    const std::size_t before = Form1->FileViews().size();
    messageBoxes.clear();
    Key(GetFocus(), VK_F3);
    ASSERT_TRUE(Pump());
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
    if (!c.opens) {
      EXPECT_EQ(Form1->FileViews().size(), before);
      continue;
    }
    ASSERT_EQ(Form1->FileViews().size(), before + 1);
    const TFileView& view = *Form1->FileViews().back();
    ASSERT_GT(view.LineCount(), 0);
    EXPECT_EQ(NarrowPath(view.LineText(0)), c.opens);
  }
}

// The windows that became active, by class, since the list was last cleared.
std::vector<std::string> activated;
LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) activated.push_back(ClassOf(reinterpret_cast<HWND>(wParam)));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The window menu holds the commands after the system's items, each with
// its key, and each item does what its key does: the same state follows
// either, and another than when neither is pressed.
TEST_F(Forms, TheWindowMenuHoldsTheCommandsAndEachDoesWhatItsKeyDoes) {
  WriteNamedFiles(dir_ / "a.d64", {"ONE", "TWO"});
  WriteNamedFiles(dir_ / "c.d64", {"THREE"});
  dialogAnswer = (dir_ / "a.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);

  HMENU menu = GetSystemMenu(main, FALSE);
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT id = GetMenuItemID(menu, i);
    char text[80] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (id != 0 && id != static_cast<UINT>(-1) && id < 0xF000) items.push_back(text);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"&View file\tF3", "Disk &map\tCtrl+M", "Co&py listing as text\tCtrl+C",
                                             "Copy C64 view as pictu&re\tCtrl+Shift+C", "Re&ad folder again\tF5",
                                             "Open another &image...\tAlt+O", "&Find files...\tCtrl+F",
                                             "&Own lines\tCtrl+1", "C64 &upper case/graphics\tCtrl+2",
                                             "C64 &lower/upper case\tCtrl+3", "&Keys...\tF1"}));

  enum How { Neither, ByKey, ByMenu };
  struct Case {
    const char* name;
    UINT item;
    WPARAM key;
    bool ctrl, alt;
    bool shift = false;
  };
  const Case cases[] = {
      {"view file", IDM_VIEWFILE, VK_F3, false, false},   {"copy", IDM_COPY, 'C', true, false},
      {"copy as a picture", IDM_COPYPICTURE, 'C', true, false, true},
      {"read the folder again", IDM_REFRESH, VK_F5, false, false}, {"open", IDM_OPEN, 'o', false, true},
      {"upper case/graphics", IDM_VIEW_UPPER, '2', true, false}, {"lower/upper case", IDM_VIEW_LOWER, '3', true, false},
      {"keys", IDM_KEYS, VK_F1, false, false},            {"find", IDM_FIND, 'F', true, false},
      {"map", IDM_MAP, 'M', true, false},
  };
  HHOOK hook = SetWindowsHookExA(WH_CBT, WatchActivation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  TKeysBox& keys = Form1->KeysBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto after = [&](How how) {
      Form1->ShowView(TForm1::ListView::Own);
      Form1->CloseFindLine();
      Form1->BitBtn2Click();  // a.d64 again, its folder listed again
      SetFocus(list);
      ImageBuilder().Name("ADDED").Write(dir_ / "b.d64");  // seen by Next only once the folder is read again
      SetClipboard(L"the user's");
      dialogs.clear();
      messageBoxes.clear();
      const std::size_t views = Form1->FileViews().size();
      EXPECT_TRUE(Pump());
      activated.clear();
      if (how == ByMenu) PostMessageA(main, WM_SYSCOMMAND, c.item, 0);
      if (how == ByKey && c.ctrl) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        CtrlKey(list, c.key);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
      }
      if (how == ByKey && c.alt) AltKey(list, static_cast<char>(c.key));
      if (how == ByKey && !c.ctrl && !c.alt) Key(list, c.key);
      Key(keys.Rows.Handle(), VK_ESCAPE);  // closes the Keys box, where it opened
      EXPECT_TRUE(Pump());
      std::string state = "shows " + TextOf(main) + ", " + std::to_string(Form1->ListBox1.Count()) + " rows: ";
      for (int i = 0; i < Form1->ListBox1.Count(); ++i) state += NarrowPath(Form1->ListBox1.Item(i)) + "/";
      state += "; views " + std::to_string(Form1->FileViews().size() - views);
      if (Form1->FileViews().size() > views) state += " of " + NarrowPath(Form1->FileViews().back()->LineText(0));
      state += "; dialogs " + std::to_string(dialogs.size()) + "; boxes " + std::to_string(messageBoxes.size());
      state += "; clipboard " + NarrowPath(ClipboardText()) + "; find line " +
               (Form1->FindLineOpen() ? "open" : "closed") + "; active";
      for (const std::string& window : activated) state += " " + window;
      Key(list, VK_RETURN);  // Next
      EXPECT_TRUE(Pump());
      state += "; Next shows " + TextOf(main);
      std::filesystem::remove(dir_ / "b.d64");
      return state;
    };
    const std::string byKey = after(ByKey);
    EXPECT_EQ(after(ByMenu), byKey);
    EXPECT_NE(after(Neither), byKey);
  }
  UnhookWindowsHookEx(hook);
}

// The rows of the README's table of keys: the keys, a tab, what they do.
std::vector<std::string> ReadmeKeyRows() {
  std::string path = SK_README;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // the host's root under Wine
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> rows;
  bool section = false, table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("**Keys and mouse**", 0) == 0) section = true;
    if (!section) continue;
    if (line == "| Key | Does |") {
      table = true;
      continue;
    }
    if (!table || line == "|---|---|") continue;
    if (line.rfind("| ", 0) != 0) break;
    const std::size_t between = line.find(" | ");
    EXPECT_TRUE(between != std::string::npos && line.size() > 4 && line.substr(line.size() - 2) == " |") << line;
    if (between == std::string::npos) continue;
    rows.push_back(line.substr(2, between - 2) + "\t" + line.substr(between + 3, line.size() - between - 5));
  }
  return rows;
}

// F1 shows the Keys box over the main window, its rows those of the
// README's table of keys, on the screen. OK, Enter
// and Esc close it, and the focus comes back to where it was.
TEST_F(Forms, TheKeysBoxShowsTheReadmesTableOfKeys) {
  const std::vector<std::string> readme = ReadmeKeyRows();
  ASSERT_GT(readme.size(), 10u);
  EXPECT_EQ(readme.front(), "Enter or Alt+N\tNext image");
  ShowMain();
  TKeysBox& box = Form1->KeysBox();
  EXPECT_EQ(GetWindow(box.Handle(), GW_OWNER), main);
  EXPECT_EQ(TextOf(box.Handle()), "Keys");
  EXPECT_EQ(TabOrder(box.Handle(), 3), (std::vector<int>{IDOK, IDC_KEYS_LIST, IDOK}));
  std::vector<std::string> rows;
  for (int i = 0; i < box.RowCount(); ++i) rows.push_back(NarrowPath(box.RowText(i)));
  EXPECT_EQ(rows, readme);
  // At 96 dpi every row shows at once. On a screen of 144 dpi the rows are
  // taller than the screen has room for: the list scrolls, down to its last.
  const bool scrolls = GetWindowLongA(box.Rows.Handle(), GWL_STYLE) & WS_VSCROLL;
  if (win::ScreenDpi() == 96) {
    EXPECT_FALSE(scrolls) << "the rows are scrolled";
  }
  if (scrolls) {
    SendMessageW(box.Rows.Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(box.RowCount() - 1), 0);
    RECT last{};
    SendMessageW(box.Rows.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(box.RowCount() - 1),
                 reinterpret_cast<LPARAM>(&last));
    EXPECT_GT(SendMessageW(box.Rows.Handle(), LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_LE(last.bottom, ClientRectOf(box.Rows.Handle()).bottom) << "the last row in sight";
    SendMessageW(box.Rows.Handle(), LB_SETTOPINDEX, 0, 0);
  }
  RECT place{}, work{};
  GetWindowRect(box.Handle(), &place);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int rowsHeight = 0;
  for (int i = 0; i < box.RowCount(); ++i)
    rowsHeight += static_cast<int>(SendMessageA(box.Rows.Handle(), LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
  const RECT rowsClient = ClientRectOf(box.Rows.Handle());
  EXPECT_EQ(scrolls, rowsHeight > rowsClient.bottom) << rowsHeight << " pixels of rows in " << rowsClient.bottom;
  if (scrolls) {
    // Only where the box fills the work area's height.
    EXPECT_GE(place.bottom - place.top, (work.bottom - work.top) * 9 / 10);
  }
  EXPECT_TRUE(place.left >= work.left && place.top >= work.top && place.right <= work.right &&
              place.bottom <= work.bottom);

  HHOOK hook = SetWindowsHookExA(WH_CBT, WatchActivation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  enum Close { Ok, Enter, Esc };
  for (Close how : {Ok, Enter, Esc}) {
    SCOPED_TRACE(how);
    SetFocus(Item(IDC_BITBTN3));
    activated.clear();
    Key(Item(IDC_BITBTN3), VK_F1);
    if (how == Ok) Click(box.OkButton.Handle());
    if (how == Enter) Key(box.OkButton.Handle(), VK_RETURN);
    if (how == Esc) Key(box.Rows.Handle(), VK_ESCAPE);
    ASSERT_TRUE(Pump());
    EXPECT_EQ(activated, (std::vector<std::string>{"TKeysBox", "TForm1"}));
    EXPECT_FALSE(IsWindowVisible(box.Handle()));
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetFocus(), Item(IDC_BITBTN3));
  }
  UnhookWindowsHookEx(hook);
}

// The Open dialog starts in the folder of the image on screen, with no name
// of its own (whose folder would come first), wherever the last dialog was;
// with nothing shown, where the system chooses.
TEST_F(Forms, TheOpenDialogStartsInTheShownImagesFolder) {
  OpenMiddleOfThree();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].initialDir, "");
  EXPECT_EQ(dialogs[0].initialFile, "");
  const std::filesystem::path other = dir_ / "other disks";
  std::filesystem::create_directory(other);
  ImageBuilder().Name("OTHER").Write(other / "x.d64");
  ImageBuilder().Name("NEXT").Write(other / "y.d64");
  std::filesystem::create_directory(dir_ / "elsewhere");
  // A drive's root is named with its backslash.
  const std::filesystem::path root = "C:\\sk-ui-test-" + std::to_string(GetCurrentProcessId()) + ".d64";
  ImageBuilder().Name("ROOT").Write(root);

  enum Step { None, Drop, WanderAndCancel, Next, Open };
  struct Case {
    const char* name;
    Step step;
    std::filesystem::path path;  // dropped or opened
    std::string starts;          // the dialog's folder afterwards
  };
  const Case cases[] = {
      {"the image opened", None, {}, dir_.Path().string()},
      {"a dialog that went elsewhere and was cancelled", WanderAndCancel, {}, dir_.Path().string()},
      {"an image dropped from another folder", Drop, other / "x.d64", other.string()},
      {"Next there", Next, {}, other.string()},
      {"an image opened in a drive's root", Open, root, "C:\\"},
  };
  HWND list = Item(IDC_LISTBOX1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messageBoxes.clear();
    switch (c.step) {
      case None: break;
      case Drop: PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({c.path})), 0); break;
      case WanderAndCancel:
        dialogAnswer.clear();
        dialogWandersTo = (dir_ / "elsewhere").string();
        AltKey(list, 'o');
        break;
      case Next: Key(list, VK_RETURN); break;
      case Open:
        dialogAnswer = c.path.string();
        AltKey(list, 'o');
        break;
    }
    ASSERT_TRUE(Pump());
    dialogWandersTo.clear();
    dialogAnswer.clear();
    dialogs.clear();
    AltKey(list, 'o');
    ASSERT_TRUE(Pump());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].initialDir, c.starts);
    EXPECT_EQ(dialogs[0].initialFile, "");
    EXPECT_TRUE(messageBoxes.empty());
  }
  std::filesystem::remove(root);
}

// A Save dialog of the file views that stands in for the system's: a dialog
// box of the system's dialog manager, modal over the view as the system's
// is, whose loop takes the steps below one after the other (each step's
// messages are handled before the next step starts) and then cancels.
struct SaveDialogStep {
  WPARAM key;  // posted to the main window's list, or clicked there: a button's id
  bool ctrl = false, alt = false, click = false;
};
std::vector<SaveDialogStep> saveDialogSteps;
std::string saveDialogWandersTo;  // a folder the user browses to in the dialog first
std::vector<std::string> seenDuringSaveDialog;  // after each step: the clipboard, the views, the label

std::string MainWindowState() {
  std::string views;
  for (const auto& view : Form1->FileViews()) views += NarrowPath(view->LineText(0)) + " ";
  return "views " + views + "label " + TextOf(Form1->Label1.Handle()) + " clipboard " + NarrowPath(ClipboardText());
}

INT_PTR CALLBACK SteppingDialog(HWND dialog, UINT msg, WPARAM, LPARAM) {
  constexpr UINT NextStep = WM_APP + 7;
  static std::size_t step = 0;
  if (msg == WM_INITDIALOG) {
    step = 0;
    // The platform's dialog moves the process into the folders it shows.
    if (!saveDialogWandersTo.empty()) SetCurrentDirectoryW(WidePath(saveDialogWandersTo).c_str());
    PostMessageW(dialog, NextStep, 0, 0);
    return TRUE;
  }
  if (msg != NextStep) return FALSE;
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  if (step > 0) seenDuringSaveDialog.push_back(MainWindowState());
  if (step == saveDialogSteps.size()) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  const SaveDialogStep& s = saveDialogSteps[step++];
  HWND list = Form1->ListBox1.Handle();
  if (s.ctrl) {
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
  }
  if (s.click) {
    HWND button = GetDlgItem(Form1->Handle(), static_cast<int>(s.key));
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  } else if (s.alt) {
    PostMessageA(list, WM_SYSCHAR, s.key, 1 << 29);
  } else {
    PostMessageA(list, WM_KEYDOWN, s.key, 1);
    PostMessageA(list, WM_KEYUP, s.key, 0xC0000001);
  }
  PostMessageW(dialog, NextStep, 0, 0);
  return TRUE;
}

BOOL WINAPI RunSteppingSaveDialog(OPENFILENAMEW* settings) {
  struct {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
  } box{};
  box.dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  box.dialog.cx = 80;
  box.dialog.cy = 40;
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &box.dialog, settings->hwndOwner, SteppingDialog, 0);
  return FALSE;
}

// While a file view's Save dialog is open, the main window's keys work as
// its mouse does: its shortcuts (Ctrl+C, F3), its letters (Alt+N) and Enter;
// and Next and Back go on in the image's folder, wherever the dialog went.
TEST_F(Forms, TheMainWindowsKeysWorkWhileAViewsSaveDialogIsOpen) {
  WriteNamedFiles(dir_ / "a.d64", {"ONE"});
  WriteNamedFiles(dir_ / "b.d64", {"TWO"});
  WriteNamedFiles(dir_ / "c.d64", {"THREE"});
  dialogAnswer = (dir_ / "b.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  SetClipboard(L"the user's");

  const win::SaveFileFunction before = win::ShowSaveFileDialog;
  win::ShowSaveFileDialog = RunSteppingSaveDialog;
  saveDialogSteps = {{'C', true}, {VK_F3}, {'n', false, true}, {IDC_BITBTN3, false, false, true}, {VK_RETURN}};
  seenDuringSaveDialog.clear();
  std::filesystem::create_directory(dir_ / "elsewhere");
  saveDialogWandersTo = (dir_ / "elsewhere").string();
  const std::filesystem::path folder = std::filesystem::current_path();
  Form1->FileViews()[0]->SaveClick();
  saveDialogWandersTo.clear();
  win::ShowSaveFileDialog = before;
  EXPECT_EQ(std::filesystem::current_path(), folder);

  const std::string copy = "clipboard  \"NAMED" + std::string(11, ' ') + "\"  AB 2A\r\n  1  \"TWO" +
                           std::string(13, ' ') + "\"  seq \r\n";
  const std::string label = std::string(13, ' ');
  EXPECT_EQ(seenDuringSaveDialog, (std::vector<std::string>{
                                      "views TWO label " + label + "b.d64 " + copy,      // Ctrl+C
                                      "views TWO TWO label " + label + "b.d64 " + copy,  // F3
                                      "views TWO TWO label " + label + "c.d64 " + copy,  // Alt+N
                                      "views TWO TWO label " + label + "b.d64 " + copy,  // a click on Back
                                      "views TWO TWO label " + label + "c.d64 " + copy,  // Enter
                                  }));
  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_TRUE(IsWindowEnabled(Form1->FileViews()[0]->Handle()));

  // Esc there closes the main window, and with it the view and its dialog:
  // the program ends as from anywhere else.
  win::ShowSaveFileDialog = RunSteppingSaveDialog;
  saveDialogSteps = {{VK_ESCAPE}};
  Form1->FileViews()[0]->SaveClick();
  win::ShowSaveFileDialog = before;
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(Pump()) << "the program goes on";
}

// In a C64 view, Ctrl+C copies what the lister's --c64 prints of the image
// (with --lower for the lower/upper-case set), a line a row, CRLF-ended:
// names with graphics, shifted letters, a control code and a quote, names of
// 15 and 16 bytes, four- and five-digit sizes, the flags of open and locked
// files, and the disk's free blocks.
TEST_F(Forms, TheC64ViewsCopyWhatTheListersC64Prints) {
  ImageBuilder image;
  image.Name("\xC1\xD3 T\xA6\x5C\xDE").Id("\x31\x32\xA0\x32\x41").BlankBam().TrackFree(3, 5);
  image.Entry(1, 0, 0x82, "HELLO", 1)
      .Entry(1, 1, 0xC1, "FIFTEEN LETTERS", 12)
      .Entry(1, 2, 0x02, "SIXTEEN LETTERS!", 1000)
      .Entry(1, 3, 0x84, std::string("REC\x0D" "ORDS\x22", 9), 65535)
      .Entry(1, 4, 0x83, "\xC8\xC9 \xB0\xAE\x7E", 7)
      .Entry(1, 5, 0x80, "", 0)
      .Entry(1, 6, 0x42, "BOTH", 5)
      .Write(dir_ / "rich.d64");
  dialogAnswer = (dir_ / "rich.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  struct Case {
    WPARAM key;
    std::vector<std::string> lister;
  };
  for (const Case& c : {Case{'2', {"--c64"}}, Case{'3', {"--c64", "--lower"}}}) {
    SCOPED_TRACE(c.key);
    std::vector<std::string> args = c.lister;
    args.push_back((dir_ / "rich.d64").string());
    const ProcessOutcome run = RunProcess(SK_LISTER, args);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_GT(run.out.size(), 100u);
    std::string expected;
    for (char ch : run.out) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    CtrlKey(list, c.key);
    ASSERT_EQ(Form1->ListBox1.Count(), 9);
    SetClipboard(L"the user's");
    CtrlKey(list, 'C');
    EXPECT_EQ(NarrowPath(ClipboardText()), expected);
  }
}

// The view's key pressed again, or its menu item chosen again, changes
// nothing: the list keeps its rows, the selected row and where it is
// scrolled to.
TEST_F(Forms, TheShownViewsKeyAgainKeepsTheSelection) {
  WriteLongImage(dir_ / "long.d64");
  dialogAnswer = (dir_ / "long.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  struct Case {
    const char* name;
    WPARAM digit;
    UINT item;
  };
  for (const Case& c : {Case{"own lines", '1', IDM_VIEW_OWN}, Case{"upper case/graphics", '2', IDM_VIEW_UPPER},
                        Case{"lower/upper case", '3', IDM_VIEW_LOWER}}) {
    SCOPED_TRACE(c.name);
    CtrlKey(list, c.digit);
    SetFocus(list);
    SendMessageA(list, LB_SETCURSEL, 12, 0);
    SendMessageA(list, LB_SETTOPINDEX, 5, 0);  // as far as the rows go
    const LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    std::vector<std::wstring> rows;
    for (int i = 0; i < Form1->ListBox1.Count(); ++i) rows.push_back(Form1->ListBox1.Item(i));
    for (bool byMenu : {false, true}) {
      SCOPED_TRACE(byMenu ? "the menu" : "the key");
      if (byMenu)
        SendMessageA(main, WM_SYSCOMMAND, c.item, 0);
      else
        CtrlKey(list, c.digit);
      ASSERT_TRUE(Pump());
      EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 12);
      EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), top);
      std::vector<std::wstring> now;
      for (int i = 0; i < Form1->ListBox1.Count(); ++i) now.push_back(Form1->ListBox1.Item(i));
      EXPECT_EQ(now, rows);
    }
  }
}

// Every picture the program holds (gzipped, each of its four sizes; the logo
// once) is the .bmp the art script drew, as the system itself reads that
// file: the same size, bits a pixel and pixels.
TEST(Artwork, EachPictureIsTheSystemsReadingOfItsBmpFile) {
  const struct {
    int id;
    const char* name;
  } pictures[] = {{IDB_NEXT, "next"}, {IDB_BACK, "back"},   {IDB_OPEN, "open"},           {IDB_EXIT, "exit"},
                  {IDB_INFO, "info"}, {IDB_LOGO, "logo"},   {IDB_C64_UPPER, "c64-upper"}, {IDB_C64_LOWER, "c64-lower"}};
  const struct {
    int offset;
    const char* suffix;
  } sizes[] = {{0, ""}, {10, "-125"}, {20, "-150"}, {30, "-200"}};
  for (const auto& picture : pictures)
    for (const auto& size : sizes) {
      if (picture.id == IDB_LOGO && size.offset) continue;
      const std::string file = std::string(SK_SOURCE_DIR) + "/ui/res/" + picture.name + size.suffix + ".bmp";
      SCOPED_TRACE(file);
      HBITMAP system = static_cast<HBITMAP>(
          LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
      ASSERT_NE(system, nullptr);
      win::Bitmap ours(picture.id + size.offset);
      BITMAP a{}, b{};
      GetObjectA(system, sizeof a, &a);
      GetObjectA(ours.Handle(), sizeof b, &b);
      EXPECT_EQ(b.bmBitsPixel, a.bmBitsPixel);
      int width = 0, height = 0, ourWidth = 0, ourHeight = 0;
      const std::vector<std::uint32_t> expected = PixelsOf(system, width, height);
      EXPECT_EQ(PixelsOf(ours.Handle(), ourWidth, ourHeight), expected);
      EXPECT_EQ(ourWidth, width);
      EXPECT_EQ(ourHeight, height);
      DeleteObject(system);
    }
}

// A picture made smaller: each new pixel the average of what it covers,
// each channel apart, a pixel that lies half in it weighing half (the sums
// here by hand), rounded to the nearest.
TEST(Artwork, PicturesMadeSmallerAverageWhatEachPixelCovers) {
  const struct {
    const char* name;
    int width, height, toWidth, toHeight;
    std::vector<std::uint32_t> pixels, expected;
  } cases[] = {
      {"2 x 2 to one", 2, 2, 1, 1, {0x102030, 0x304050, 0x506070, 0x708090}, {0x405060}},
      // (2 x 0xF0 + 0x30) / 3 = 0xB0, (0x30 + 2 x 0x90) / 3 = 0x70.
      {"3 to 2 across", 3, 1, 2, 1, {0x3000F0, 0x300030, 0x900000}, {0x3000B0, 0x700010}},
      {"3 to 2 down", 1, 3, 1, 2, {0x3000F0, 0x300030, 0x900000}, {0x3000B0, 0x700010}},
      {"1.5 rounds up", 2, 1, 1, 1, {0x010203, 0x020304}, {0x020304}},
      {"the same size", 2, 1, 2, 1, {0x123456, 0xABCDEF}, {0x123456, 0xABCDEF}},
      // 5 x 2 to 2 x 1: the first covers columns 0, 1 and half of 2.
      {"both sides", 5, 2, 2, 1, {0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}, {0xFF, 0x33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(win::ShrunkPixels(c.pixels, c.width, c.height, c.toWidth, c.toHeight), c.expected);
  }
  // The logo, held once at 200 %, is the About box's size on every screen
  // up to 192 dpi and is never made larger.
  const SIZE master = win::Bitmap(IDB_LOGO).Size();
  EXPECT_EQ(master.cx, 386);
  EXPECT_EQ(master.cy, 98);
  for (const int dpi : {96, 120, 144, 192, 288}) {
    SCOPED_TRACE(dpi);
    const SIZE size = win::Bitmap(IDB_LOGO, {win::ScaleTo(193, dpi), win::ScaleTo(49, dpi)}).Size();
    EXPECT_EQ(size.cx, std::min(386, win::ScaleTo(193, dpi)));
    EXPECT_EQ(size.cy, std::min(98, win::ScaleTo(49, dpi)));
  }
}

// The drawing each resolution gets: 125 % from 120 dpi on, 150 % from 144,
// 200 % from 192; and sizes scaled to the nearest pixel, never cut (at 144
// dpi the 33-pixel picture is 50 pixels, the -11 font -17).
TEST(Scaling, TheArtworkAndTheSizesOfEachResolution) {
  const struct {
    int dpi;
    int artwork;  // added to the 100 % drawing's id
    int picture, font, list;  // 33 pixels, font height -11, 257 pixels as designed
  } cases[] = {
      {96, 0, 33, -11, 257},   {119, 0, 41, -14, 319},  {120, 10, 41, -14, 321}, {143, 10, 49, -16, 383},
      {144, 20, 50, -17, 386}, {168, 20, 58, -19, 450}, {191, 20, 66, -22, 511}, {192, 30, 66, -22, 514},
      {288, 30, 99, -33, 771},
  };
  LONG widthBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(ArtworkIdAt(IDB_INFO, c.dpi), IDB_INFO + c.artwork);
    EXPECT_EQ(ArtworkIdAt(IDB_NEXT, c.dpi), IDB_NEXT + c.artwork);
    EXPECT_EQ(win::ScaleTo(33, c.dpi), c.picture);
    EXPECT_EQ(win::ScaleTo(-11, c.dpi), c.font);
    EXPECT_EQ(win::ScaleTo(257, c.dpi), c.list);
    // Each drawing exists, and a larger screen's is larger.
    win::Bitmap picture(ArtworkIdAt(IDB_INFO, c.dpi));
    ASSERT_NE(picture.Handle(), nullptr);
    EXPECT_GE(picture.Size().cx, widthBefore);
    widthBefore = picture.Size().cx;
  }
}

// The default button's frame follows the focus: a focused button has it,
// and Next has it while no button has the focus.
TEST_F(Forms, TheDefaultFrameFollowsTheFocus) {
  OpenMiddleOfThree();
  const int buttons[] = {IDC_BITBTN1, IDC_BITBTN2, IDC_BITBTN3, IDC_BITBTN4};
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  const std::uint32_t framePixel = GetRValue(frame) << 16 | GetGValue(frame) << 8 | GetBValue(frame);
  for (int focus : {IDC_LISTBOX1, IDC_BITBTN1, IDC_BITBTN2, IDC_BITBTN3, IDC_BITBTN4}) {
    SCOPED_TRACE(focus);
    SetFocus(Item(focus));
    ASSERT_TRUE(Pump());
    for (int id : buttons) {
      SCOPED_TRACE(id);
      int width, height;
      const std::vector<std::uint32_t> pixels = Printed(Item(id), width, height);
      const bool framed = pixels[0] == framePixel && pixels[static_cast<std::size_t>(width) * height - 1] == framePixel;
      EXPECT_EQ(framed, id == focus || (focus == IDC_LISTBOX1 && id == IDC_BITBTN1));
    }
  }
}

// A window of the system (another program) that holds the clipboard for a
// moment: opened on a thread of its own until told to let go.
class ClipboardHolder {
 public:
  ClipboardHolder() {
    thread_ = std::thread([this] {
      HWND window = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      opened_ = OpenClipboard(window) != FALSE;
      held_ = true;
      while (!release_) Sleep(1);
      if (opened_) CloseClipboard();
      DestroyWindow(window);
    });
    while (!held_) Sleep(1);
  }
  ~ClipboardHolder() { Release(); }
  void Release() {
    release_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Opened() const { return opened_; }

 private:
  std::thread thread_;
  std::atomic<bool> held_{false}, release_{false}, opened_{false};
};

// The copy empties the clipboard first (nothing of what was there before
// stays beside the text), and waits a moment for a program that holds it.
TEST_F(Forms, CopyEmptiesTheClipboardAndWaitsWhileItIsBusy) {
  OpenMiddleOfThree();
  const UINT other = RegisterClipboardFormatA("Sektorskop test format");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
  SetClipboardData(other, memory);
  CloseClipboard();
  ASSERT_TRUE(IsClipboardFormatAvailable(other));
  Form1->CopyShownImage();
  EXPECT_FALSE(IsClipboardFormatAvailable(other));
  const std::wstring copied = ClipboardText();
  EXPECT_EQ(copied.substr(0, 9), L" \"SECOND ");

  SetClipboard(L"the user's");
  ClipboardHolder holder;
  ASSERT_TRUE(holder.Opened());
  std::thread release([&] {
    Sleep(30);
    holder.Release();
  });
  EXPECT_NO_THROW(Form1->CopyShownImage());
  release.join();
  EXPECT_EQ(ClipboardText(), copied);
}

// App commands other than Back and Forward (volume keys, media keys) are
// the system's: they go on to it as from any window.
std::vector<short> shellAppCommands;
LRESULT CALLBACK WatchShell(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HSHELL_APPCOMMAND) shellAppCommands.push_back(GET_APPCOMMAND_LPARAM(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Forms, OtherAppCommandsReachTheSystem) {
  OpenMiddleOfThree();
  HHOOK hook = SetWindowsHookExA(WH_SHELL, WatchShell, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  shellAppCommands.clear();
  const struct {
    short command;
    const char* shows;
    bool toSystem;
  } cases[] = {
      {APPCOMMAND_VOLUME_UP, "SECOND", true},    {APPCOMMAND_MEDIA_PLAY_PAUSE, "SECOND", true},
      {APPCOMMAND_BROWSER_HOME, "SECOND", true}, {APPCOMMAND_BROWSER_FORWARD, "THIRD", false},
      {APPCOMMAND_BROWSER_BACKWARD, "SECOND", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    shellAppCommands.clear();
    HWND list = Item(IDC_LISTBOX1);
    SendMessageA(list, WM_APPCOMMAND, reinterpret_cast<WPARAM>(list), MAKELPARAM(0, c.command | FAPPCOMMAND_KEY));
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), CaptionOf(c.shows, DefaultId));
    EXPECT_EQ(shellAppCommands, c.toSystem ? std::vector<short>{c.command} : std::vector<short>{});
  }
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(messageBoxes.empty());
}

// "Close window" on the taskbar button ends the program, as Exit does.
TEST_F(Forms, TheTaskbarsCloseEndsTheProgram) {
  OpenMiddleOfThree();
  SendMessageA(win::App.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(Pump()) << "the program goes on";
  EXPECT_FALSE(IsWindow(main));
}

// While the About box is up the main window takes no drop: what is shown
// stays, and nothing asks about it.
TEST_F(Forms, ADropWhileTheAboutBoxIsUpChangesNothing) {
  OpenMiddleOfThree();
  std::filesystem::create_directory(dir_ / "other");
  ImageBuilder().Name("DROPPED").Write(dir_ / "other" / "x.d64");
  HWND ok = GetDlgItem(Form2->Handle(), IDOK);
  Click(Item(IDC_IMAGE1));
  PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({dir_ / "other" / "x.d64"})), 0);
  PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({dir_ / "a.d64"})), 0);
  Key(ok, VK_RETURN);
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(IsWindowVisible(Form2->Handle()));
  EXPECT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
  EXPECT_TRUE(messageBoxes.empty());
  Form1->BitBtn1Click();  // the folder is still the image's
  EXPECT_EQ(TextOf(main), CaptionOf("THIRD", DefaultId));
}

// A notice or the open-file dialog that opens right after an image was put
// in the list (by commands that did not go back to the message loop between
// them) opens over the drawn list, with its scroll bar, not over the list
// that held back its drawing while it was filled.
TEST_F(Forms, TheListIsDrawnBeforeABoxOpensOverIt) {
  OpenMiddleOfThree();
  WriteLongImage(dir_ / "c.d64");
  HWND list = Item(IDC_LISTBOX1);
  auto scrolls = [list] { return (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) != 0; };
  for (const char* box : {"notice", "dialog"}) {
    SCOPED_TRACE(box);
    dialogAnswer = (dir_ / "b.d64").string();
    Form1->BitBtn2Click();  // back to b, with the loop in between
    ASSERT_TRUE(Pump());
    ASSERT_FALSE(scrolls());
    messageBoxes.clear();
    dialogs.clear();
    dialogAnswer.clear();
    Form1->BitBtn1Click();  // c, 24 lines
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 24);
    if (box == std::string("notice")) {
      Form1->BitBtn1Click();  // past the last
      ASSERT_EQ(messageBoxes.size(), 1u);
      EXPECT_TRUE(messageBoxes[0].listScrolls);
    } else {
      Form1->BitBtn2Click();
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_TRUE(dialogs[0].listScrolls);
    }
  }
}

}  // namespace