#include "win/BitButton.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "win/Application.h"
#include "win/Subclass.h"

namespace win {

namespace {
template <class Function>
Function CommonControlsFunction(const char* name, int ordinal) {
  HMODULE module = App.CommonControls();
  FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (module && !function) function = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));  // older copies
  if (!function) throw std::runtime_error(std::string("Cannot load ") + name + " from comctl32.dll");
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}
}  // namespace

const Subclassing& Subclass() {
  static const Subclassing calls{
      CommonControlsFunction<decltype(&::SetWindowSubclass)>("SetWindowSubclass", 410),
      CommonControlsFunction<decltype(&::GetWindowSubclass)>("GetWindowSubclass", 411),
      CommonControlsFunction<decltype(&::RemoveWindowSubclass)>("RemoveWindowSubclass", 412),
      CommonControlsFunction<decltype(&::DefSubclassProc)>("DefSubclassProc", 413),
  };
  return calls;
}

namespace {
constexpr int GlyphSpacing = 4;  // between glyph and caption, design pixels
constexpr UINT_PTR SubclassId = 1;

BOOL CALLBACK RepaintBitButton(HWND hwnd, LPARAM parent) {
  if (GetParent(hwnd) == reinterpret_cast<HWND>(parent) && BitButton::IsBitButton(hwnd))
    InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

}  // namespace

LRESULT CALLBACK BitButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  const Subclassing& subclass = Subclass();
  auto* button = reinterpret_cast<BitButton*>(data);
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (button->focused_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
      // The dialog keys move the default style between push buttons; this
      // button stays owner-drawn and shows the default by its own frame.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      button->focused_ = msg == WM_SETFOCUS;
      // The default frame follows the focus: every button of the form redraws.
      const LRESULT result = subclass.next(hwnd, msg, wParam, lParam);
      HWND parent = GetParent(hwnd);
      EnumChildWindows(parent, RepaintBitButton, reinterpret_cast<LPARAM>(parent));
      return result;
    }
    case WM_UPDATEUISTATE: {
      // The underlined letter shows or hides. The button keeps the state
      // itself: not every system keeps it for its windows (Wine does not).
      button->uiState_ = ChangedUiState(button->uiState_, wParam);
      const LRESULT result = subclass.next(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_QUERYUISTATE:
      return button->uiState_;
    case WM_ERASEBKGND:
      // Draw covers every pixel of the button: an erase first would only
      // show the bare face for a moment, and hand Wine one more drawing to
      // put on the screen.
      return TRUE;
    case WM_NCDESTROY:
      subclass.remove(hwnd, BitButtonProc, id);
      break;
  }
  return subclass.next(hwnd, msg, wParam, lParam);
}

namespace {

// A caption without its mnemonic marks: "&" goes, "&&" becomes one "&".
std::string WithoutMnemonic(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

// Draws one glyph of the bitmap with its transparent colour left out. Done
// with a mask in plain GDI rather than TransparentBlt, whose DLL (msimg32)
// is not one the system guards against a planted copy.
void DrawGlyph(HDC dc, HBITMAP glyph, int index, int x, int y, int width, int height) {
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, glyph);
  BITMAP info{};
  GetObjectA(glyph, sizeof info, &info);
  const COLORREF transparent = GetPixel(source, 0, info.bmHeight - 1);
  const int left = index * width;

  // The mask: white where the glyph has the transparent colour, black elsewhere.
  HDC maskDc = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  const COLORREF oldBack = SetBkColor(source, transparent);
  BitBlt(maskDc, 0, 0, width, height, source, left, 0, SRCCOPY);
  SetBkColor(source, oldBack);

  // The glyph with black where it is transparent, laid over the
  // background cut out where it is not.
  HDC imageDc = CreateCompatibleDC(dc);
  HBITMAP image = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldImage = SelectObject(imageDc, image);
  BitBlt(imageDc, 0, 0, width, height, source, left, 0, SRCCOPY);
  const COLORREF oldText = SetTextColor(imageDc, RGB(255, 255, 255));
  const COLORREF oldImageBack = SetBkColor(imageDc, RGB(0, 0, 0));
  BitBlt(imageDc, 0, 0, width, height, maskDc, 0, 0, SRCAND);  // a mask bit of 1 takes the black
  SetTextColor(imageDc, oldText);
  SetBkColor(imageDc, oldImageBack);

  const COLORREF destText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF destBack = SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, x, y, width, height, maskDc, 0, 0, SRCAND);  // a mask bit of 1 keeps the background
  SetTextColor(dc, destText);
  SetBkColor(dc, destBack);
  BitBlt(dc, x, y, width, height, imageDc, 0, 0, SRCPAINT);

  SelectObject(imageDc, oldImage);
  DeleteObject(image);
  DeleteDC(imageDc);
  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
  SelectObject(source, oldSource);
  DeleteDC(source);
}
}  // namespace

void BitButton::Create(HWND parent, int id, const char* caption, Bounds designBounds, GlyphSide side) {
  side_ = side;
  Control::Create(parent, id, "Button", caption, WS_TABSTOP | BS_OWNERDRAW, 0, designBounds);
  if (!Subclass().set(handle_, BitButtonProc, SubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    DestroyWindow(handle_);
    handle_ = nullptr;
    throw std::runtime_error("Cannot subclass a button");
  }
}

bool BitButton::IsBitButton(HWND hwnd) {
  DWORD_PTR data = 0;
  return Subclass().get(hwnd, BitButtonProc, SubclassId, &data) != FALSE;
}

void BitButton::Draw(const DRAWITEMSTRUCT& item, int defaultId) const {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;

  HWND focus = GetFocus();
  const bool buttonFocused = focus && GetParent(focus) == GetParent(handle_) && IsBitButton(focus);
  const bool isDefault = buttonFocused ? focus == handle_ : static_cast<int>(item.CtlID) == defaultId;

  // Frame: black default frame, then a flat shadow while pressed or the
  // raised 3-D edge.
  if (isDefault) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (pressed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  }

  // Glyph and caption side by side, centred together.
  std::string caption = Text();
  HGDIOBJ oldFont = SelectObject(dc, Font());
  RECT textSize{0, 0, 0, 0};
  if (!caption.empty()) DrawTextA(dc, caption.c_str(), -1, &textSize, DT_SINGLELINE | DT_CALCRECT);
  int glyphWidth = 0, glyphHeight = 0;
  if (glyph_) {
    BITMAP info{};
    GetObjectA(glyph_, sizeof info, &info);
    glyphWidth = info.bmWidth / (glyphCount_ > 0 ? glyphCount_ : 1);
    glyphHeight = info.bmHeight;
  }
  const int textWidth = textSize.right - textSize.left;
  const int spacing = glyph_ && textWidth ? Scale(GlyphSpacing) : 0;
  const int total = glyphWidth + spacing + textWidth;
  const RECT& all = item.rcItem;
  const int shift = pressed ? 1 : 0;
  int x = all.left + (all.right - all.left - total + 1) / 2 + shift;
  const int glyphX = side_ == GlyphSide::Left ? x : x + textWidth + spacing;
  const int textX = side_ == GlyphSide::Left ? x + glyphWidth + spacing : x;

  if (glyph_) {
    const int glyphY = all.top + (all.bottom - all.top - glyphHeight) / 2 + shift;
    const int index = disabled && glyphCount_ > 1 ? 1 : 0;
    DrawGlyph(dc, glyph_, index, glyphX, glyphY, glyphWidth, glyphHeight);
  }
  if (!caption.empty()) {
    // The underlined letter shows only while the window's keyboard cues are
    // on (the system's setting, or since Alt was pressed). Hidden, it is
    // drawn as DT_HIDEPREFIX would, by hand: not every DrawText knows that
    // flag (Wine's draws the underline all the same).
    const bool hideLetter = (SendMessageA(handle_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
    if (hideLetter) caption = WithoutMnemonic(caption);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | (hideLetter ? DT_NOPREFIX : 0);
    RECT text{textX, all.top + shift, textX + textWidth, all.bottom + shift};
    SetBkMode(dc, TRANSPARENT);
    if (disabled) {
      RECT raised = text;
      OffsetRect(&raised, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawTextA(dc, caption.c_str(), -1, &raised, format);
      SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    DrawTextA(dc, caption.c_str(), -1, &text, format);
  }
  SelectObject(dc, oldFont);

  if (focused) {
    RECT focusRect = item.rcItem;
    InflateRect(&focusRect, -4, -4);
    DrawFocusRect(dc, &focusRect);
  }
}

}  // namespace win
