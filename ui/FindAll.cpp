/*
 * Shows the hits of a search in a window of its own, one list line per directory entry found.
 * Begin empties the list and shows the window for a new search, then each Add appends a batch of
 * hits. The lines and rows_ grow in step, so a line's index is also its index in rows_. The window
 * opens nothing itself: it sends that index to its owner, and on Cancel asks the owner first.
 */
#include "ui/FindAll.h"

#include <algorithm>

#include "image/DisplayText.h"
#include "rtl/Unicode.h"
#include "ui/Resources.h"

namespace {
constexpr int Width = 360, Height = 260;  // the client area, design pixels
constexpr int StatusHeight = 17;
constexpr UINT EastEuropeanCodePage = 1250;
}  // namespace

TFindAll::TFindAll(HWND owner, HFONT rowFont) : owner_(owner), font_("MS Sans Serif", -11) {
  CreateHandle({.className = "TFindAll",
                .caption = "Find all",
                .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                .exStyle = 0,
                .clientWidth = Width,
                .clientHeight = Height,
                .centred = true,
                .left = 0,
                .top = 0,
                .owner = owner,
                .iconId = IDI_FLOPPY});
  List.Create(Handle(), IDC_FINDALL_LIST, {0, 0, Width, Height - StatusHeight - 6}, 12, EastEuropeanCodePage,
              WS_HSCROLL);
  List.SetFont(rowFont);
  Status.Create(Handle(), IDC_FINDALL_STATUS, "", {4, Height - StatusHeight - 2, Width - 8, StatusHeight});
  Status.SetFont(font_.Handle());
}

void TFindAll::Begin(const std::string& pattern, const std::string& folder) {
  folder_ = folder;
  rows_.clear();
  images_ = 0;
  List.Clear();
  List.SetScrollWidth(0);
  SetWindowTextW(Handle(), WidePath("Find all: " + pattern).c_str());
  // Placed on the first search only, so a window the user has moved stays there on later ones.
  if (!placed_) {
    // Beside the main window, on its right where the screen has room, else
    // on its left.
    placed_ = true;
    RECT main{}, own{};
    GetWindowRect(owner_, &main);
    GetWindowRect(Handle(), &own);
    // The whole screen stands in as the work area should the system call fail.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int left = main.right;
    // With a work area ending at 1920, an owner ending at 1700 and a width of 370, 2070 is too
    // far, so the left side is taken, but not beyond the work area's edge.
    if (left + width > work.right) left = std::max<int>(work.left, main.left - width);
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a window taller than the work area goes to its top.
    const int top = std::clamp<int>(main.top, work.top, std::max<int>(work.top, work.bottom - height));
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Shown without activation, so the keyboard focus stays where it was.
  if (!Visible()) ShowWindow(Handle(), SW_SHOWNA);
}

void TFindAll::Add(const std::vector<FoundImage>& found) {
  if (found.empty()) return;
  const bool first = rows_.empty();
  List.BeginUpdate();
  HDC dc = GetDC(List.Handle());
  // Text is measured in the list's own font, or the scroll width would not fit the lines drawn.
  const HGDIOBJ old = SelectObject(dc, List.Font());
  int widest = 0;
  for (const FoundImage& image : found) {
    ++images_;
    for (std::size_t k = 0; k < image.entries.size(); ++k) {
      rows_.push_back({folder_, image.name, image.member, image.entries[k]});
      const std::wstring text = WidePath(image.label + ":" + Cp1250ToUtf8(image.lines[k]));
      List.AddText(text);
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      widest = std::max<int>(widest, size.cx + 8);
    }
  }
  SelectObject(dc, old);
  ReleaseDC(List.Handle(), dc);
  const int extent = static_cast<int>(SendMessageW(List.Handle(), LB_GETHORIZONTALEXTENT, 0, 0));
  // The scroll width only grows between calls of Begin, as earlier batches may hold the widest
  // line.
  if (widest > extent) List.SetScrollWidth(widest);
  List.EndUpdate();
  // Only the batch that starts the list selects a line; later ones leave the user's selection
  // alone.
  if (first) SendMessageW(List.Handle(), LB_SETCURSEL, 0, 0);
}

void TFindAll::ShowSelected() {
  const LRESULT row = SendMessageW(List.Handle(), LB_GETCURSEL, 0, 0);
  if (row == LB_ERR || static_cast<std::size_t>(row) >= rows_.size()) {
    MessageBeep(MB_OK);
    return;
  }
  SendMessageW(owner_, WM_FINDALLSHOW, static_cast<WPARAM>(row), 0);
}

void TFindAll::OnCommand(int id, int code, HWND) {
  if (id == IDC_FINDALL_LIST && (code == LBN_DBLCLK || code == BN_CLICKED)) ShowSelected();
}

void TFindAll::OnCancelKey() {
  // A non-zero answer from the owner keeps the window open; the next Cancel asks again.
  if (SendMessageW(owner_, WM_FINDALLSTOP, 0, 0)) return;
  Close();
}

bool TFindAll::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != IDC_FINDALL_LIST) return false;
  List.DrawItem(item);
  return true;
}

bool TFindAll::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlID != IDC_FINDALL_LIST) return false;
  List.MeasureItem(item);
  return true;
}
