// A list box of owner-drawn rows of one fixed height, holding its lines as
// strings (so that other programs can read them as items). Each row is drawn
// as one unwrapped line of text in the list's font, its bytes taken as
// characters of a given code page.
#pragma once

#include <string>

#include "win/Control.h"

namespace win {

class ListBox : public Control {
 public:
  // The parent answers WM_MEASUREITEM with the row height (MeasureItem) and
  // WM_DRAWITEM with DrawItem.
  void Create(HWND parent, int id, Bounds designBounds, int designRowHeight, UINT codePage);

  void Clear() { SendMessageA(handle_, LB_RESETCONTENT, 0, 0); }
  // Between these the list neither draws nor moves its scroll bar: filling a
  // long directory line by line would otherwise redraw it once per line.
  void BeginUpdate() { SendMessageA(handle_, WM_SETREDRAW, FALSE, 0); }
  void EndUpdate();
  // A list box item is a C string: a zero byte of the line becomes a blank
  // rather than ending it there.
  void Add(std::string line);
  int Count() const { return static_cast<int>(SendMessageA(handle_, LB_GETCOUNT, 0, 0)); }
  std::string Item(int index) const;

  void MeasureItem(MEASUREITEMSTRUCT& item) const { item.itemHeight = static_cast<UINT>(rowHeight_); }
  void DrawItem(const DRAWITEMSTRUCT& item) const;

 private:
  int rowHeight_ = 0;
  UINT codePage_ = CP_ACP;
};

}  // namespace win
