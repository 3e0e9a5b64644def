// A file view: what one file of the shown image holds (a BASIC listing, the
// text of a SEQ or USR file, a hex dump, REL records, a program's machine
// code), drawn with the C64's glyphs or, read as ASCII, in the main list's
// font, or the picture a file of a C64 paint program holds; Save to take
// the file out, and a picture as PNG. Owned by the main window, which opens one for the entry the
// user picks; several can be open at once, and none changes anything of the
// main window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/DirEntry.h"
#include "image/Disk.h"
#include "image/FileView.h"
#include "image/Picture.h"
#include "ui/ControlIds.h"
#include "win/BitButton.h"
#include "win/C64Font.h"
#include "win/Form.h"
#include "win/Gdi.h"
#include "win/ListBox.h"
#include "win/SaveDialog.h"
#include "win/ScaledPicture.h"

class ImageSource;

// The image a view reads its file or directory from: the file at `path`,
// or, where `member` is set, the member of that name of the archive at
// `path`, whose bytes it holds (read whole once a file is read past the
// part its listing read).
struct ViewedImage {
  std::string path;  // full
  std::string memberName;
  std::shared_ptr<ImageSource> member;
  // How a view's title names it: the file's name; a member as
  // "pack.zip: GAME.d64".
  std::string Title() const;
};

// What a file view shows and saves of one directory entry.
struct FileViewContent {
  std::string title;     // the window's caption, UTF-8
  DirEntry entry;        // the entry: its type and record length
  FileBytes file;        // the file as read, a PRG's load address included
  // The form of the view's lines as it opens: the file's natural one
  // (NaturalViewForm), but a program that is no BASIC its machine code.
  ViewForm form = ViewForm::Hex;
  // The picture the file holds (image/Picture.h), which the view opens
  // with in place of its lines; none for a file that is no picture.
  std::optional<Picture> picture;
  std::string saveName;  // the name the Save dialog suggests
  // A sub-directory's view (a 1581 partition's) lists it: the partition
  // read as a disk, whose entries are the lines between the listing's
  // header and its BLOCKS FREE line, each of which opens its own view from
  // there, and it has no Save. Empty in a file's view.
  std::optional<Disk> directory;
  // The sub-directories the entry lies in, as a view's title names them
  // ("GAMES/"): "" on the disk's own directory.
  std::string place;
  // The image the entry is of, which the views of a directory's entries read.
  ViewedImage image;
};

// The view of `entry`, an entry of the image as the main window listed it.
// Read failures raise EInOutError; a file whose chain breaks is no failure
// (its view ends with lines saying where and why).
struct DiskEntry;
FileViewContent ReadFileView(const ViewedImage& image, const DiskEntry& entry);

// The view of a sub-directory: the partition of `entry` (an entry that
// IsSubdirectory finds one, of the image, in the place given)
// listed as the 1581 lists it once it has entered it, as the lister's
// --view of it prints it (the view draws it in its reading's set). Read failures raise EInOutError, but for a
// directory the image cuts short: its view lists what was read, and
// `cut` holds the failure, for the caller to raise once the view shows.
FileViewContent ReadDirectoryView(const ViewedImage& image, const DiskEntry& entry, const std::string& place,
                                  std::exception_ptr& cut);

// The message a sub-directory's view sends its owner to open the view of
// one of its entries: wParam the entry's index in the view's directory,
// lParam the view.
inline constexpr UINT WM_FILEVIEWOPENENTRY = WM_APP + 21;

// The message a file view posts to its owner once it has closed (its window
// hidden, its content let go), with the view as lParam: the owner may open
// it again or delete it.
inline constexpr UINT WM_FILEVIEWCLOSED = WM_APP + 20;

class TFileView : public win::Form {
 public:
  // The window with its controls, hidden, over the owner.
  explicit TFileView(HWND owner);
  // Shows the content in the reading given, beside the owner where the
  // screen has room, else over it a step down and to the right for each
  // `cascade`; the image's full path is kept to refuse a Save onto the
  // image itself. A view that was closed opens again this way.
  void Open(FileViewContent content, Reading reading, std::string imagePath, int cascade);
  ~TFileView() override { DestroyHandle(); }

  // The lines as the list holds them: one Unicode string an item.
  int LineCount() const { return ListBox1.Count(); }
  std::wstring LineText(int index) const { return ListBox1.Item(index); }
  // Switched from what the view opens with to the hex dump.
  bool ShowsHex() const { return !showsPicture_ && form_ == ViewForm::Hex && CanSwitchToHex(); }
  // The picture is shown (the lines are not), and the form of the lines.
  bool ShowsPicture() const { return showsPicture_; }
  ViewForm ShownForm() const { return form_; }
  // The picture's window and the picture, which a picture view shows.
  const win::ScaledPicture& PictureBox() const { return picture_; }
  const Picture* ShownPicture() const { return content_.picture ? &*content_.picture : nullptr; }
  // A sub-directory's view: the directory it lists, and where it lies;
  // nullptr in a file's view.
  const Disk* Directory() const { return content_.directory ? &*content_.directory : nullptr; }
  const std::string& PlaceName() const { return content_.place; }
  // The image the view's file or directory is of.
  const ViewedImage& Image() const { return content_.image; }
  // The full path of the image the view's file or directory is of.
  const std::string& ImagePath() const { return imagePath_; }
  Reading ShownReading() const { return reading_; }
  // The memory the view holds for what it shows: the file and its lines
  // (the list's own copy of the text aside).
  std::size_t HeldBytes() const {
    return content_.file.bytes.capacity() + lines_.HeldBytes() +
           (content_.picture ? content_.picture->image.pixels.capacity() : 0);
  }

  // Event handlers.
  void CopyLines();  // Ctrl+C, Ctrl+Insert
  void SaveClick();  // Ctrl+S, the Save button: the Save dialog, then SaveAs
  void HexClick();   // H, the Hex button: the hex dump of a text, a listing, machine code, a picture, and back
  void CodeClick();  // D, the Disassembly button: a program's machine code and back
  void SavePictureClick();  // Ctrl+Shift+S, the Save PNG button: the Save dialog, then SavePictureAs
  // F3, a double click on an entry's line: in a sub-directory's view the
  // view of the entry the list is on, opened by the owner.
  void OpenEntry();
  // 1 or Ctrl+1, 2 or Ctrl+2, 3 or Ctrl+3, and the system menu: the file
  // read as ASCII, in the C64's upper-case/graphics set, in its lower/upper
  // case set.
  void ShowReading(Reading reading);
  // Writes the file's bytes to path, refusing the image itself; raises the
  // system's text of the failure when the file cannot be written.
  void SaveAs(const std::string& path);
  // Writes the picture as a PNG file to path, refusing the image itself, as
  // SaveAs writes the file.
  void SavePictureAs(const std::string& path);

  win::ListBox ListBox1;
  win::BitButton SaveButton;
  win::BitButton HexButton;
  win::BitButton CodeButton;
  win::BitButton SavePictureButton;

 protected:
  void OnCommand(int id, int code, HWND control) override;
  void OnCancelKey() override { Close(); }
  void OnClose() override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMeasureItem(MEASUREITEMSTRUCT& item) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CanSwitchToHex() const { return content_.picture || HasHexSwitch(content_.form); }
  bool CanSwitchToCode() const;
  // Shows what the view is switched to: the picture, or the lines of form_.
  void ShowForm();
  // The form's name on a button that switches back to it.
  const char* BackLabel() const;
  // The full path of a name typed in the Save dialog, refused where it is
  // the image itself.
  std::string SaveTarget(const std::string& path) const;
  // The Save dialog as both saves show it; true when a name was chosen.
  bool RunSaveDialog(win::SaveDialog& dialog);
  void MakeLines();
  void AppendText(std::size_t line, std::span<const std::uint8_t> cells);
  void FillList();
  void Layout();
  // The directory's entry (0-based) of the row the list is on, -1 for
  // none: in a sub-directory's view only.
  int CurrentEntry() const;
  void Place(int cascade);
  int RowHeight() const;
  int CellWidth() const;

  FileViewContent content_;
  ViewLines lines_;
  std::vector<C64Line> listing_;  // a sub-directory's listing, whose text its lines show
  Reading reading_ = Reading::UpperGraphics;
  std::string imagePath_;
  bool showsPicture_ = false;
  ViewForm form_ = ViewForm::Hex;  // of the lines, shown or not
  int cell_ = 8;  // one C64 glyph on the screen, across and down
  SIZE ascii_{8, 12};  // a character of the ASCII reading and its row
  SIZE textClient_{};     // the client area that shows 40 x 25 cells, as every view opens
  SIZE pictureClient_{};  // the client area a picture opens in
  bool pictureSized_ = false;  // the window has a picture's size
  RECT work_{};        // the work area of the owner's screen when it was at workOwner_
  RECT workOwner_{};
  bool workKnown_ = false;
  win::C64Font glyphs_;
  win::ScaledPicture picture_;
  win::Font font_;       // the buttons', as the main window's
  win::Font asciiFont_;  // the ASCII reading's, the main window's list's
  win::SolidBrush paperBrush_;
  std::u16string text_;  // a line's text, its storage kept from one line to the next
};
