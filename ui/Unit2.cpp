#include "ui/Unit2.h"

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <string>

#include "ui/Artwork.h"
#include "ui/Links.h"
#include "ui/Resources.h"
#include "ui/Version.h"
#include "win/SystemFunction.h"

TForm2* Form2 = nullptr;
namespace {
HINSTANCE WINAPI ShellExecuteOnDemand(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder,
                                      INT show) {
  static const auto shellExecute = win::SystemFunction<ShellExecuteFunction>("shell32.dll", "ShellExecuteA");
  return shellExecute(owner, verb, file, parameters, folder, show);
}
}  // namespace

ShellExecuteFunction ShellOpen = ShellExecuteOnDemand;

namespace {
void OpenWebPage(const char* address) {
  // What the shell makes of it is its own affair; the About box stays open.
  // Not every shell knows the "URL:" form (Wine's opens nothing and says 31,
  // no program for it): where it fails, the bare address is asked for.
  const auto result =
      ShellOpen(nullptr, "open", (std::string("URL:") + address).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
  if (reinterpret_cast<INT_PTR>(result) <= 32) ShellOpen(nullptr, "open", address, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

// The OK glyph, a green check mark on the transparent colour (which is the
// colour of the bottom-left pixel): 16 pixels at 96 dpi, scaled with the screen.
HBITMAP MakeOkGlyph() {
  const int size = win::Scale(16);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP glyph = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, glyph);
  RECT all{0, 0, size, size};
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, key);
  DeleteObject(key);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Three strokes one pixel apart at 96 dpi; as many pixels as the scale makes of them.
  for (int dy = 0; dy < win::Scale(3); ++dy) {
    POINT check[] = {{win::Scale(2), win::Scale(7) + dy}, {win::Scale(6), win::Scale(11) + dy},
                     {win::Scale(14), win::Scale(3) + dy}};
    Polyline(dc, check, 3);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return glyph;
}

// The title's font: Comic Sans MS, 19 pixels high at 96 dpi. Not every
// system has that face (no Wine has), and the one put in its place may be
// wider: where the title would be cut at the label's edge, it gets the
// largest size of that face at which it fits.
std::unique_ptr<win::Font> FittingTitleFont(HWND label, const char* title) {
  RECT client{};
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  std::unique_ptr<win::Font> font;
  for (int height = -19;; ++height) {
    font = std::make_unique<win::Font>("Comic Sans MS", height, FW_BOLD, EASTEUROPE_CHARSET);
    const HGDIOBJ old = SelectObject(dc, font->Handle());
    SIZE size{};
    const BOOL measured = GetTextExtentPoint32A(dc, title, static_cast<int>(std::strlen(title)), &size);
    SelectObject(dc, old);
    if (!measured || size.cx <= client.right || height >= -8) break;
  }
  ReleaseDC(label, dc);
  return font;
}
}  // namespace

TForm2::TForm2(HWND owner)
    : font_("MS Sans Serif", -11),
      ideaFont_("MS Sans Serif", -13, FW_BOLD),
      programmingFont_("Verdana", -12, FW_BOLD, EASTEUROPE_CHARSET),
      logo_(IDB_LOGO, {win::Scale(193), win::Scale(49)}),
      okGlyph_(MakeOkGlyph()) {
  CreateHandle({.className = "TForm2",
                .caption = "Try to find a secrets here...",
                .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                .exStyle = WS_EX_DLGMODALFRAME,
                .clientWidth = 262,
                .clientHeight = 213,
                .centred = false,
                .left = 273,
                .top = 179,
                .owner = owner,
                .iconId = 0});
}

void TForm2::CreateControls() {
  if (BitBtn1.Handle()) return;
  HWND form = Handle();

  // OK first: it is first in the tab order and takes the focus.
  BitBtn1.Create(form, IDOK, "OK", {88, 176, 81, 25});
  BitBtn1.SetGlyph(okGlyph_.Handle(), 1);
  BitBtn1.SetFont(font_.Handle());

  Image1.Create(form, IDC_ABOUT_IMAGE1, {32, 8, 193, 49});
  Image1.SetBitmap(logo_.Handle());

  const char* const title = SK_PRODUCT_NAME " v" SK_VERSION_TEXT;
  Label1.Create(form, IDC_ABOUT_LABEL1, title, {56, 72, 157, 27});
  titleFont_ = FittingTitleFont(Label1.Handle(), title);
  Label1.SetFont(titleFont_->Handle());
  Label4.Create(form, IDC_ABOUT_LABEL4, "Idea: the Sektorskop team", {32, 112, 202, 16});
  Label4.SetFont(ideaFont_.Handle());
  Label2.Create(form, IDC_ABOUT_LABEL2, "Code: Sektorskop developers", {24, 136, 221, 14});
  Label2.SetFont(programmingFont_.Handle());
}

void TForm2::Label4Click() { OpenWebPage(IdeaPageAddress); }
void TForm2::Label2Click() { OpenWebPage(ProgrammingPageAddress); }
void TForm2::BitBtn1Click() {
  if (Modal())
    SetModalResult(IDOK);
  else
    Hide();
}

void TForm2::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDOK:
      if (code == BN_CLICKED || code == BN_DOUBLECLICKED) BitBtn1Click();
      break;
    case IDC_ABOUT_LABEL4:
      if (code == STN_CLICKED) Label4Click();
      break;
    case IDC_ABOUT_LABEL2:
      if (code == STN_CLICKED) Label2Click();
      break;
  }
}

bool TForm2::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != IDOK) return false;
  BitBtn1.Draw(item, DefaultButtonId());
  return true;
}
