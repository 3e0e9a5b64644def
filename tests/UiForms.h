// What the window tests share: the recorders that answer message boxes,
// dialogs and the shell, the readers of what a window shows, and the fixture
// that builds both forms and drives them with the messages of keys and
// clicks.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>  // DROPFILES

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rtl/Unicode.h"
#include "tests/Process.h"
#include "tests/ImageBuilder.h"
#include "ui/FileView.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "win/Application.h"
#include "win/Gdi.h"
#include "win/MessageDialog.h"
#include "win/OpenDialog.h"

// The lines a file's view shows, in UTF-8.
inline std::vector<std::string> ViewLines(const TFileView& view) {
  std::vector<std::string> lines;
  for (int i = 0; i < view.LineCount(); ++i) lines.push_back(NarrowPath(view.LineText(i)));
  return lines;
}

// A name as the main window's label shows it, centred in its 30 places.
inline std::string Centred(const std::string& name) { return std::string(15 - name.size() / 2, ' ') + name; }

// Text of lines each ended by CR LF (the Windows lister's), without their ends.
inline std::vector<std::string> CrlfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

#ifdef SK_LISTER
// What the lister prints for its arguments, its lines ended by CR LF as the
// window's copy ends them.
inline std::string ListerCrlf(const std::vector<std::string>& args) {
  const ProcessOutcome run = RunProcess(SK_LISTER, args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::string out;
  for (char c : run.out) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}
#endif

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  // The main window's list as the box opens over it: whether it has its
  // scroll bar (which a list gets only as it draws again, once filled), and
  // its lines.
  bool listScrolls;
  int listLines;
};
inline std::vector<MessageBoxCall> messageBoxes;

inline int RecordMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  HWND list = Form1 ? Form1->ListBox1.Handle() : nullptr;
  messageBoxes.push_back({owner, text, caption, type, list && (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL),
                          list ? static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) : 0});
  return IDOK;
}

struct DialogCall {
  HWND owner;
  bool listScrolls;  // the main window's list as the dialog opens over it
  std::string filter;  // up to and including the closing double zero
  std::string defaultExt;
  DWORD flags;
  bool hasTitle;
  bool hasInitialDir;
  std::string initialDir;
  std::string initialFile;  // the name it starts with
};
inline std::vector<DialogCall> dialogs;
inline std::string dialogAnswer;  // the chosen path; empty: the user cancels
inline std::string dialogWandersTo;  // a folder the user browses to in the dialog

inline BOOL WINAPI AnswerOpenDialog(OPENFILENAMEW* settings) {
  std::wstring filter;
  for (const wchar_t* p = settings->lpstrFilter; p && (p[0] || p[1]); ++p) filter += *p;
  if (settings->lpstrFilter) filter += std::wstring(2, L'\0');
  HWND list = Form1 ? Form1->ListBox1.Handle() : nullptr;
  dialogs.push_back({settings->hwndOwner, list && (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL), NarrowPath(filter),
                     settings->lpstrDefExt ? NarrowPath(settings->lpstrDefExt) : "", settings->Flags,
                     settings->lpstrTitle != nullptr, settings->lpstrInitialDir != nullptr,
                     settings->lpstrInitialDir ? NarrowPath(settings->lpstrInitialDir) : "",
                     NarrowPath(settings->lpstrFile)});
  // The platform's dialog moves the process into the folders it shows.
  if (!dialogWandersTo.empty()) SetCurrentDirectoryW(WidePath(dialogWandersTo).c_str());
  if (dialogAnswer.empty()) return FALSE;
  lstrcpynW(settings->lpstrFile, WidePath(dialogAnswer).c_str(), static_cast<int>(settings->nMaxFile));
  return TRUE;
}

struct ShellCall {
  HWND owner;
  std::string verb;
  std::string file;
  bool noParameters;
  bool noDirectory;
  INT show;
  bool aboutVisible;  // the About box was on screen during the call
  bool mainEnabled;   // and the main window took input
};
inline std::vector<ShellCall> shellCalls;
inline INT_PTR shellResult = 33;  // above 32: the shell did it

inline HINSTANCE WINAPI RecordShell(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show) {
  shellCalls.push_back({owner, verb ? verb : "", file ? file : "", parameters == nullptr, directory == nullptr, show,
                        Form2->Visible(), IsWindowEnabled(Form1->Handle()) != FALSE});
  return reinterpret_cast<HINSTANCE>(shellResult);
}

inline std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

inline std::string TextOf(HWND hwnd) {
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

inline std::wstring Decoded(const std::string& bytes, UINT codePage) {
  std::wstring text(bytes.size(), L'\0');
  text.resize(static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                           text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring ClipboardText() {
  std::wstring text = L"(nothing)";
  if (!OpenClipboard(nullptr)) return L"(no clipboard)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// What the shell hands over when files are dropped: a DROPFILES block with
// wide names, in memory the receiver frees (DragFinish).
inline HGLOBAL DroppedFiles(const std::vector<std::filesystem::path>& files) {
  std::wstring names;
  for (const auto& f : files) names += f.wstring() + L'\0';
  names += L'\0';
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(header + 1, names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

// Puts the text on the clipboard, as another program would have.
inline void SetClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

inline RECT ClientRectOf(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}

// A control's place in its parent's client area.
inline RECT PlaceOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline LOGFONTA FontOf(HWND control) {
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

inline const std::string DefaultId = std::string("AB\xA0" "2A", 5);

// The title bar of each test image, written out ('~' stands for the fill
// byte 0xA0): the disk name filled to 16 characters in quotes, two spaces,
// the ID.
inline std::string CaptionOf(const std::string& name, const std::string& id) {
  static const std::map<std::string, std::string> captions = {
      {"FIRST",     R"( "FIRST~~~~~~~~~~~"  AB~2A)"},
      {"SECOND",    R"( "SECOND~~~~~~~~~~"  AB~2A)"},
      {"THIRD",     R"( "THIRD~~~~~~~~~~~"  AB~2A)"},
      {"GAMES",     R"( "GAMES~~~~~~~~~~~"  AB~2A)"},
      {"CUT",       R"( "CUT~~~~~~~~~~~~~"  AB~2A)"},
      {"LONG",      R"( "LONG~~~~~~~~~~~~"  AB~2A)"},
      {"SPACED",    R"( "SPACED~~~~~~~~~~"  AB~2A)"},
      {"LAST",      R"( "LAST~~~~~~~~~~~~"  AB~2A)"},
      {"FINE",      R"( "FINE~~~~~~~~~~~~"  AB~2A)"},
      {"AFTER",     R"( "AFTER~~~~~~~~~~~"  AB~2A)"},
      {"BEFORE",    R"( "BEFORE~~~~~~~~~~"  AB~2A)"},
      {"REWRITTEN", R"( "REWRITTEN~~~~~~~"  AB~2A)"},
      {"EMPTY",     R"( "EMPTY~~~~~~~~~~~"  AB~2A)"},
      // Bytes that are other characters in other code pages.
      {"\x82\x22" "AB\xE8\xB9\xBE", " \"\x82\x22" "AB\xE8\xB9\xBE" R"(~~~~~~~~~"  AB~2A)"},
      {"\xC8" "ESK\xDD DISK", " \"\xC8" "ESK\xDD DISK" R"(~~~~~~"  AB~2A)"},
  };
  EXPECT_EQ(id, DefaultId) << "the captions are written out for this ID";
  const auto found = captions.find(name);
  if (found == captions.end()) {
    ADD_FAILURE() << "no caption written out for " << name;
    return {};
  }
  std::string caption = found->second;
  std::replace(caption.begin(), caption.end(), '~', '\xA0');
  return caption;
}

class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    win::App.Title = "Sektorskop";
    win::App.Initialize();
    win::ShowMessageBox = RecordMessageBox;
    win::ShowOpenFileDialog = AnswerOpenDialog;
    ShellOpen = RecordShell;
    messageBoxes.clear();
    dialogs.clear();
    shellCalls.clear();
    shellResult = 33;
    dialogAnswer.clear();
    startDir_ = std::filesystem::current_path();
    CreateForms();
  }

  void TearDown() override {
    DestroyForms();
    std::filesystem::current_path(startDir_);
  }

  void CreateForms() {
    Form1 = new TForm1;
    win::App.MainForm = Form1;
    Form2 = new TForm2(Form1->Handle());
    main = Form1->Handle();
  }

  void DestroyForms() {
    win::App.MainForm = nullptr;
    delete Form2;
    delete Form1;
    Form2 = nullptr;
    Form1 = nullptr;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  // Runs every queued message; false once the program was told to end.
  bool Pump() { return win::App.ProcessMessages(); }

  // The main window's first show, which runs start-up: with no image on
  // the test program's command line, that is the Open command.
  void ShowMain() {
    ShowWindow(main, SW_SHOW);
    SetForegroundWindow(main);
    Pump();
  }

  // Three images a, b, c in a fresh folder; b is opened, so the list is at
  // its middle.
  void OpenMiddleOfThree() {
    ImageBuilder().Name("FIRST").Entry(1, 0, 0x82, "ONE", 1).Write(dir_ / "a.d64");
    ImageBuilder().Name("SECOND").Entry(1, 0, 0x82, "TWO", 2).Write(dir_ / "b.d64");
    ImageBuilder().Name("THIRD").Entry(1, 0, 0x82, "THREE", 3).Write(dir_ / "c.d64");
    dialogAnswer = (dir_ / "b.d64").string();
    ShowMain();
    ASSERT_EQ(TextOf(main), CaptionOf("SECOND", DefaultId));
  }

  // An image of 24 entries, more than the list shows without a scroll bar.
  static void WriteLongImage(const std::filesystem::path& path) {
    ImageBuilder image;
    image.Name("LONG").Chain({1, 2, 3});
    for (std::uint8_t sector = 1; sector <= 3; ++sector)
      for (int slot = 0; slot < 8; ++slot) image.Entry(sector, slot, 0x82, "GAME", 1);
    image.Write(path);
  }

  void Key(HWND target, WPARAM virtualKey) {
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(target, WM_KEYUP, virtualKey, 0xC0000001);
  }
  // A key pressed with Ctrl held, and what it runs.
  void CtrlKey(HWND target, WPARAM virtualKey) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    Key(target, virtualKey);
    Pump();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }
  void AltKey(HWND target, char letter) { PostMessageA(target, WM_SYSCHAR, static_cast<WPARAM>(letter), 1 << 29); }
  void Click(HWND target) {
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  // What the system makes of two quick clicks: the second press comes as a
  // double click.
  void DoubleClickOn(HWND target) {
    Click(target);
    PostMessageA(target, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }

  HWND Item(int id) const { return GetDlgItem(main, id); }

  // The file views' image (FileViewUiTest.cpp) written to files.d64 and
  // shown; the main window's list.
  HWND ShowFileImage();
  // F3 on a row of the main window's list, and every queued message run.
  void PressF3On(HWND list, int row);
  // Opens the image as the user does (the first one shows the main window)
  // and the view of its first entry (tests/LookUiTest.cpp).
  TFileView& OpenFirstEntryOf(const std::filesystem::path& image);

  HWND main = nullptr;
  TempDir dir_;
  std::filesystem::path startDir_;
};

// The pixels of a bitmap as 0xRRGGBB values, row by row from the top.
inline std::vector<std::uint32_t> PixelsOf(HBITMAP bitmap, int& width, int& height) {
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  width = info.bmWidth;
  height = info.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader = win::TopDownBitmapHeader(width, height, 32);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (auto& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// The pixels a control draws of itself (through WM_PRINTCLIENT), as 0xRRGGBB,
// with the size of its client area.
inline std::vector<std::uint32_t> Printed(HWND control, int& width, int& height) {
  const RECT client = ClientRectOf(control);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, canvas);
  SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  SelectObject(dc, old);
  DeleteDC(dc);
  std::vector<std::uint32_t> pixels = PixelsOf(canvas, width, height);
  DeleteObject(canvas);
  return pixels;
}
inline std::vector<std::uint32_t> Printed(HWND control) {
  int width, height;
  return Printed(control, width, height);
}
