// The main window's list of the shown image: the window's own lines, or the
// listing a C64 prints for the disk in one of its two character sets; what
// each row is (an entry, or the C64 listing's header or free line); how the
// rows are drawn; and the list's part of the copy. The image reader reaches
// it through the main window's surface (TForm1), which hands the lines and
// the disk on.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "image/C64Text.h"
#include "image/Disk.h"
#include "win/C64Font.h"
#include "win/Gdi.h"
#include "win/ListBox.h"

class DirectoryList {
 public:
  // The window starts with its own lines, and the view stays as chosen from
  // image to image.
  enum class View { Own, UpperGraphics, LowerUpper };

  // The list box it fills and draws, created with the own lines' row height.
  explicit DirectoryList(win::ListBox& list) : list_(list) {}

  // What the image reader gives, through the surface. An image replaces
  // the whole list at once: the list stops drawing while it is filled
  // (once the window is on the screen), until DrawHeldBack.
  void Clear();
  void AppendLine(const std::string& line);  // the image's bytes, shown in code page 1250
  void ShowDisk(const Disk& disk);           // after the last line, or before a read error's box
  // Draws what filling the list held back.
  void DrawHeldBack();

  // Shows the view, loading the C64 glyphs the first time one is asked
  // for; false when the view is shown already, which then stays as it is
  // (its selection too).
  bool ShowView(View view);
  View Shown() const { return view_; }
  // The character set of the file views: the C64 view's, or the set the
  // C64 starts in.
  CharSet ViewSet() const { return view_ == View::LowerUpper ? CharSet::LowerUpper : CharSet::UpperGraphics; }

  // The directory entry (0-based, in list order) of the row the user is
  // on: the selected row or, when none is selected (as right after an
  // image opens, or once Next or Back has taken the focus), the row with
  // the list's focus rectangle. -1 when that row is no entry (a C64
  // listing's header and free lines) or the list is empty.
  int CurrentEntry() const;
  // Selects the row of directory entry `entry` (0-based) and scrolls it
  // into sight; one that is no row changes nothing.
  void SelectEntry(int entry);
  // The disk as far as the image reader read it, whose entries are the
  // rows; nullptr before any.
  const Disk* ShownDisk() const { return disk_ ? &*disk_ : nullptr; }

  // The list's text for the copy, each line ended by CRLF: in the own view
  // the caption (the image's bytes) and then the lines as the lister's
  // --utf8 gives them (code page 1250, the 0xA0 fill as spaces); in a C64
  // view the listing's lines as shown.
  std::wstring Text(const std::string& caption) const;

  // A row, as the list's owner-draw item.
  void DrawRow(const DRAWITEMSTRUCT& item) const;
  // The list's background below its last row: the C64's screen in a C64
  // view, nullptr (the system's) in the own view.
  HBRUSH Background() const;

 private:
  void HoldBackDrawing();
  void Fill();  // the list's items for the view, from what the image gave
  void DrawC64Row(const DRAWITEMSTRUCT& item) const;

  win::ListBox& list_;
  bool heldBack_ = false;
  std::vector<std::string> lines_;  // the image's lines as its bytes, for the copy and the own view
  std::optional<Disk> disk_;        // the image's disk, as far as it was read
  View view_ = View::Own;
  int ownRowHeight_ = 0;           // kept while a C64 view shows
  std::vector<C64Line> c64Lines_;  // the listing in the view's set, one line per item
  win::C64Font c64Font_;           // loaded when a C64 view is first shown
  std::optional<win::SolidBrush> c64Paper_;
};
