#include "win/ListBox.h"

#include <vector>

namespace win {

void ListBox::Create(HWND parent, int id, Bounds designBounds, int designRowHeight, UINT codePage) {
  // Set before the window exists: the list asks for its row height while it
  // is being created.
  rowHeight_ = Scale(designRowHeight);
  codePage_ = codePage;
  Control::Create(parent, id, "ListBox", nullptr,
                  WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                  WS_EX_CLIENTEDGE, designBounds);
}

void ListBox::EndUpdate() {
  SendMessageA(handle_, WM_SETREDRAW, TRUE, 0);
  // Drawn at once rather than when the queue is next empty: a held key's
  // next press would otherwise come first.
  RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

void ListBox::Add(std::string line) {
  for (char& c : line)
    if (c == '\0') c = ' ';
  SendMessageA(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

std::string ListBox::Item(int index) const {
  const LRESULT length = SendMessageA(handle_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT got = SendMessageA(handle_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
  return text;
}

void ListBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  // Every action (draw, select, focus) repaints the whole row; an empty list
  // is asked for row -1 only to show its focus.
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  const bool isRow = item.itemID != static_cast<UINT>(-1);
  const bool selected = isRow && (item.itemState & ODS_SELECTED);
  SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  HGDIOBJ oldFont = SelectObject(dc, Font());

  // The bytes become characters of the list's code page whatever font the
  // system picked, so 0xA0 is always a blank.
  const std::string line = isRow ? Item(static_cast<int>(item.itemID)) : std::string();
  std::vector<wchar_t> text(line.size() + 1);
  const int length = line.empty() ? 0
                                  : MultiByteToWideChar(codePage_, 0, line.data(), static_cast<int>(line.size()),
                                                        text.data(), static_cast<int>(text.size()));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int y = row.top + (row.bottom - row.top - metrics.tmHeight) / 2;
  ExtTextOutW(dc, row.left + 2, y, ETO_OPAQUE | ETO_CLIPPED, &row, text.data(), static_cast<UINT>(length), nullptr);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
  SelectObject(dc, oldFont);
}

}  // namespace win
