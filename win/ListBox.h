// A list box of owner-drawn rows of one fixed height, holding its lines as
// Unicode strings: other programs and screen readers read them as items,
// and no line passes through the ANSI code page, whatever that is. Each row
// is drawn as one unwrapped line of text in the list's font.
#pragma once

#include <string>
#include <string_view>

#include "win/Control.h"

namespace win {

class ListBox : public Control {
 public:
  // The parent answers WM_MEASUREITEM with the row height (MeasureItem) and
  // WM_DRAWITEM with DrawItem. Lines given as bytes (AddBytes) take each
  // byte as its character of the code page, which must be a single-byte one.
  void Create(HWND parent, int id, Bounds designBounds, int designRowHeight, UINT codePage);

  void Clear() { SendMessageW(handle_, LB_RESETCONTENT, 0, 0); }
  // Between these the list neither draws nor moves its scroll bar: filling a
  // long directory line by line would otherwise redraw it once per line.
  void BeginUpdate() { SendMessageW(handle_, WM_SETREDRAW, FALSE, 0); }
  void EndUpdate();
  // A list box item is a C string: a zero of the line becomes a blank
  // rather than ending it there.
  void AddText(std::wstring line);
  void AddBytes(std::string_view bytes);
  int Count() const { return static_cast<int>(SendMessageW(handle_, LB_GETCOUNT, 0, 0)); }
  std::wstring Item(int index) const;

  // The height of every row, in pixels of the screen.
  void SetRowHeight(int pixels);
  int RowHeight() const { return rowHeight_; }

  void MeasureItem(MEASUREITEMSTRUCT& item) const { item.itemHeight = static_cast<UINT>(rowHeight_); }
  void DrawItem(const DRAWITEMSTRUCT& item) const;

 private:
  int rowHeight_ = 0;
  UINT codePage_ = CP_ACP;
};

}  // namespace win
