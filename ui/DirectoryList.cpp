#include "ui/DirectoryList.h"

#include "image/C64Listing.h"
#include "image/DisplayText.h"
#include "rtl/Unicode.h"
#include "ui/Artwork.h"
#include "ui/Resources.h"


// The list stops drawing while it is filled, and draws again once the
// command that shows the image has returned to the message loop, or when a
// box opens before that. (A click sent by another program reaches the form
// without the loop; the label that its image changes then draws through the
// loop, and the list with it.) Before the window first appears there is
// nothing to hold back: the first image goes into the list before the
// window is shown, and the window's first paint, with the list in it, is
// its only one.
void DirectoryList::HoldBackDrawing() {
  if (!heldBack_ && IsWindowVisible(list_.Handle())) {
    heldBack_ = true;
    list_.BeginUpdate();
  }
}

void DirectoryList::DrawHeldBack() {
  if (heldBack_) {
    heldBack_ = false;
    list_.EndUpdate();
  }
}

void DirectoryList::Clear() {
  HoldBackDrawing();
  list_.Clear();
  lines_.clear();
  disk_.reset();
  c64Lines_.clear();
}

void DirectoryList::AppendLine(const std::string& line) {
  if (view_ == View::Own) list_.AddBytes(line);
  lines_.push_back(line);
}

// A C64 view lists what was read.
void DirectoryList::ShowDisk(const Disk& disk) {
  disk_ = disk;
  if (view_ != View::Own) Fill();
}

void DirectoryList::Fill() {
  HoldBackDrawing();
  list_.Clear();
  c64Lines_.clear();
  if (view_ == View::Own) {
    for (const std::string& line : lines_) list_.AddBytes(line);
  } else if (disk_) {
    c64Lines_ = C64Listing(*disk_, ViewSet());
    for (const C64Line& line : c64Lines_) list_.AddText(C64LineUtf16(line));
  }
}

// The C64 screen has no space between its rows: in a C64 view a row is one
// glyph cell high, so that reverse video and the graphics of one line meet
// those of the next as on the C64. The cell is a whole number of the
// screen's pixels (8 at 100 %, 16 at 200 %), drawn from the sheet of that
// size, never stretched.
bool DirectoryList::ShowView(View view) {
  if (view == view_) return false;
  if (view != View::Own && !c64Font_.CellSize()) {
    c64Font_.Load(ArtworkId(IDB_C64_UPPER), ArtworkId(IDB_C64_LOWER));
    c64Paper_.emplace(win::kC64Blue);
  }
  if (view_ == View::Own) ownRowHeight_ = list_.RowHeight();
  view_ = view;
  list_.SetRowHeight(view == View::Own ? ownRowHeight_ : c64Font_.CellSize());
  Fill();
  return true;
}

// The window's own lines are the entries; a C64 listing has its header
// line first and the free blocks line last. A list box with no selection
// still has a focus row, its caret (0 in an empty list).
int DirectoryList::CurrentEntry() const {
  LRESULT row = SendMessageW(list_.Handle(), LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) row = SendMessageW(list_.Handle(), LB_GETCARETINDEX, 0, 0);
  if (row < 0 || row >= list_.Count()) return -1;
  if (view_ == View::Own) return static_cast<int>(row);
  return row >= 1 && row + 1 < list_.Count() ? static_cast<int>(row) - 1 : -1;
}

void DirectoryList::SelectEntry(int entry) {
  // A C64 listing's first row is its header.
  const int row = view_ == View::Own ? entry : entry + 1;
  if (entry < 0 || row >= list_.Count() || (view_ != View::Own && row + 1 >= list_.Count())) return;
  SendMessageW(list_.Handle(), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

std::wstring DirectoryList::Text(const std::string& caption) const {
  std::wstring text;
  if (view_ != View::Own) {
    for (int i = 0; i < list_.Count(); ++i) text += list_.Item(i) + L"\r\n";
    return text;
  }
  text = WidePath(Cp1250ToUtf8(caption)) + L"\r\n";
  for (const std::string& line : lines_) text += WidePath(Cp1250ToUtf8(line)) + L"\r\n";
  return text;
}

void DirectoryList::DrawRow(const DRAWITEMSTRUCT& item) const {
  if (view_ == View::Own)
    list_.DrawItem(item);
  else
    DrawC64Row(item);
}

HBRUSH DirectoryList::Background() const { return view_ != View::Own ? c64Paper_->Handle() : nullptr; }

// A row of a C64 view: the line's glyphs, light blue on the C64's blue; the
// selected row in reverse video, as the C64 shows a selection of its own.
void DirectoryList::DrawC64Row(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  const RECT& row = item.rcItem;
  const bool isRow = item.itemID < c64Lines_.size();
  const bool selected = isRow && (item.itemState & ODS_SELECTED);
  const COLORREF ink = selected ? win::kC64Blue : win::kC64LightBlue;
  const COLORREF paper = selected ? win::kC64LightBlue : win::kC64Blue;
  SetBkColor(dc, paper);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr);
  if (isRow) c64Font_.DrawLine(dc, row.left + win::Scale(2), row.top, c64Lines_[item.itemID], ViewSet(), ink, paper);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
}
