#include "ui/FileView.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "image/C64Listing.h"
#include "image/C64Palette.h"
#include "image/Png.h"
#include "rtl/Errors.h"
#include "rtl/FileIO.h"
#include "rtl/Unicode.h"
#include "ui/Artwork.h"
#include "ui/Resources.h"
#include "win/Clipboard.h"
#include "win/SaveDialog.h"

namespace {
// The C64's screen as it starts: light-blue text on dark blue.
constexpr COLORREF Ink = win::kC64LightBlue;
constexpr COLORREF Paper = win::kC64Blue;

constexpr int ColumnsShown = 40;  // the width of the C64's screen
constexpr int RowsShown = 25;
constexpr int Margin = 2;        // design pixels left of the text
constexpr int ButtonStrip = 41;  // design pixels under the list: 8 + a button of 25 + 8
constexpr int Gap = 8;           // design pixels between the view and the main window beside it
constexpr int PictureBorder = 8;  // design pixels at least around a picture, as the C64's border

CharSet SetOf(Reading reading) {
  return reading == Reading::LowerUpper ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

// The readings as radio items of the system menu and the commands of their
// keys, in the order of the keys 1, 2 and 3.
struct ReadingItem {
  UINT id;
  Reading reading;
  const char* text;
};
constexpr ReadingItem kReadings[] = {
    {IDM_FILEVIEW_ASCII, Reading::Ascii, "&ASCII text\t1"},
    {IDM_FILEVIEW_UPPER, Reading::UpperGraphics, "C64 &upper case/graphics\t2"},
    {IDM_FILEVIEW_LOWER, Reading::LowerUpper, "C64 &lower/upper case\t3"},
};
}  // namespace

TFileView::TFileView(HWND owner)
    : font_("MS Sans Serif", -11),
      asciiFont_("Fixedsys", -11, FW_NORMAL, EASTEUROPE_CHARSET, FIXED_PITCH | FF_MODERN),
      paperBrush_(Paper) {
  glyphs_.Load(ArtworkId(IDB_C64_UPPER), ArtworkId(IDB_C64_LOWER));
  // As on the C64's screen, and in the main window's C64 views, the rows
  // meet: the graphics of one line join those of the next.
  cell_ = glyphs_.CellSize();
  // The list is as wide as the C64's screen and as tall as it, below it the
  // buttons: the size every view opens in, made so at once (a top-level
  // window's size set afterwards costs a trip to the X server under Wine).
  // Open places it.
  textClient_ = {ColumnsShown * cell_ + 2 * win::Scale(Margin) + GetSystemMetrics(SM_CXVSCROLL) +
                     2 * GetSystemMetrics(SM_CXEDGE),
                 RowsShown * cell_ + GetSystemMetrics(SM_CYHSCROLL) + 2 * GetSystemMetrics(SM_CYEDGE) +
                     win::Scale(ButtonStrip)};
  // A picture's view shows it at the screen's scale, rounded to a whole
  // number (twice as large at 144 dpi), with a border around it.
  const int scale = std::max(1, (win::ScreenDpi() + 48) / 96);
  pictureClient_ = {std::max<LONG>(textClient_.cx, kPictureWidth * scale + 2 * win::Scale(PictureBorder)),
                    std::max<LONG>(textClient_.cy, kPictureHeight * scale + 2 * win::Scale(PictureBorder) +
                                                       win::Scale(ButtonStrip))};
  CreateHandle({.className = "TFileView",
                .caption = "",
                .style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                .exStyle = 0,
                .clientWidth = textClient_.cx,
                .clientHeight = textClient_.cy,
                .centred = false,
                .left = 0,
                .top = 0,
                .owner = owner,
                .iconId = IDI_FLOPPY,
                .clientInPixels = true});
  HWND form = Handle();
  ListBox1.Create(form, IDC_FILEVIEW_LIST, {0, 0, 100, 100}, 8, CP_ACP, WS_HSCROLL);
  ListBox1.SetRowHeight(cell_);
  SaveButton.Create(form, IDC_FILEVIEW_SAVE, "&Save...", {8, 8, 83, 25});
  HexButton.Create(form, IDC_FILEVIEW_HEX, "&Hex dump", {99, 8, 83, 25});
  CodeButton.Create(form, IDC_FILEVIEW_CODE, "&Disassembly", {190, 8, 83, 25});
  SavePictureButton.Create(form, IDC_FILEVIEW_SAVEPNG, "Save P&NG...", {190, 8, 83, 25});
  for (win::BitButton* button : {&SaveButton, &HexButton, &CodeButton, &SavePictureButton})
    button->SetFont(font_.Handle());
  picture_.Create(form, IDC_FILEVIEW_PICTURE, {0, 0, 100, 100});
  ShowWindow(picture_.Handle(), SW_HIDE);
  SetShortcuts(IDR_FILEVIEW_SHORTCUTS);

  // The ASCII reading's characters, in the main list's font.
  HDC dc = GetDC(form);
  HGDIOBJ old = SelectObject(dc, asciiFont_.Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(form, dc);
  ascii_ = {std::max<LONG>(1, metrics.tmAveCharWidth), std::max<LONG>(win::Scale(12), metrics.tmHeight)};

  HMENU systemMenu = GetSystemMenu(form, FALSE);
  AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  for (const ReadingItem& r : kReadings) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.fType = MFT_STRING | MFT_RADIOCHECK;
    item.wID = r.id;
    item.dwTypeData = const_cast<char*>(r.text);
    InsertMenuItemA(systemMenu, GetMenuItemCount(systemMenu), TRUE, &item);
  }

  Layout();
}

void TFileView::Open(FileViewContent content, Reading reading, std::string imagePath, int cascade) {
  content_ = std::move(content);
  reading_ = content_.directory && reading == Reading::Ascii ? Reading::UpperGraphics : reading;
  imagePath_ = std::move(imagePath);
  showsPicture_ = content_.picture.has_value();
  form_ = content_.form;
  HWND form = Handle();
  SetWindowTextW(form, WidePath(content_.title).c_str());
  ShowWindow(HexButton.Handle(), CanSwitchToHex() ? SW_SHOWNA : SW_HIDE);
  ShowWindow(CodeButton.Handle(), CanSwitchToCode() && content_.form != ViewForm::Code ? SW_SHOWNA : SW_HIDE);
  ShowWindow(SavePictureButton.Handle(), content_.picture ? SW_SHOWNA : SW_HIDE);
  if (content_.picture) {
    const Rgb border = kC64Palette[content_.picture->border & 0x0F];
    picture_.SetPicture(content_.picture->image, RGB(border.r, border.g, border.b));
  }
  for (const ReadingItem& r : kReadings)
    if (r.reading == reading_)
      CheckMenuRadioItem(GetSystemMenu(form, FALSE), IDM_FILEVIEW_ASCII, IDM_FILEVIEW_LOWER, r.id, MF_BYCOMMAND);
  ShowWindow(SaveButton.Handle(), content_.directory ? SW_HIDE : SW_SHOWNA);
  // A picture's size or the text's, where the window had the other kind
  // (a size the user gave it stays for the same kind; a top-level window's
  // size costs a trip to the X server under Wine).
  if (content_.picture.has_value() != pictureSized_) {
    pictureSized_ = content_.picture.has_value();
    const SIZE wanted = pictureSized_ ? pictureClient_ : textClient_;
    RECT frame{0, 0, wanted.cx, wanted.cy};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(form, GWL_EXSTYLE)));
    SetWindowPos(form, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowForm();
  Place(cascade);
  Show();
  if (showsPicture_) {
    picture_.Focus();
  } else {
    ListBox1.Focus();
  }
}

bool TFileView::CanSwitchToCode() const {
  return !content_.picture && !content_.directory && HasCode(content_.entry, content_.file);
}

const char* TFileView::BackLabel() const {
  if (content_.picture) return "&Picture";
  switch (content_.form) {
    case ViewForm::Basic: return "&Listing";
    case ViewForm::Text: return "&Text";
    case ViewForm::Code: return "&Disassembly";
    default: return "&Hex dump";
  }
}

// The picture in place of the list, or the list of the form's lines.
void TFileView::ShowForm() {
  if (showsPicture_) {
    ListBox1.Clear();
    lines_ = ViewLines(reading_);
    ShowWindow(ListBox1.Handle(), SW_HIDE);
    ShowWindow(picture_.Handle(), SW_SHOWNA);
  } else {
    MakeLines();
    FillList();
    ShowWindow(picture_.Handle(), SW_HIDE);
    ShowWindow(ListBox1.Handle(), SW_SHOWNA);
  }
  if (HexButton.Handle()) SetWindowTextA(HexButton.Handle(), ShowsHex() ? BackLabel() : "&Hex dump");
  if (CodeButton.Handle())
    SetWindowTextA(CodeButton.Handle(),
                   form_ == ViewForm::Code && content_.form != ViewForm::Code ? BackLabel() : "&Disassembly");
}

// Beside the owner, on the right or else on the left, where the work area
// has room for the whole view; else over the owner, cascaded as the system
// cascades windows: a caption's height down and to the right of the owner's
// corner for each view. On the work area in any case.
void TFileView::Place(int cascade) {
  HWND form = Handle();
  HWND owner = GetWindow(form, GW_OWNER);
  RECT frame{}, ownerPlace{};
  GetWindowRect(form, &frame);
  GetWindowRect(owner, &ownerPlace);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int n = cascade % 8;
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
  const int gap = win::Scale(Gap);
  // The work area of the owner's screen, asked for again only when the
  // owner has moved or the screens or the work area have changed since.
  if (!workKnown_ || !EqualRect(&ownerPlace, &workOwner_)) {
    work_ = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &screen)) work_ = screen.rcWork;
    workOwner_ = ownerPlace;
    workKnown_ = true;
  }
  const RECT& work = work_;
  int left, top = ownerPlace.top + n * step;
  if (ownerPlace.right + gap + width <= work.right) {
    left = std::min<int>(ownerPlace.right + gap + n * step, work.right - width);
  } else if (ownerPlace.left - gap - width >= work.left) {
    left = std::max<int>(ownerPlace.left - gap - width - n * step, work.left);
  } else {
    left = ownerPlace.left + (n + 1) * step;
    top = ownerPlace.top + (n + 1) * step;
  }
  left = std::max<int>(work.left, std::min<int>(left, work.right - width));
  top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
  SetWindowPos(form, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFileView::MakeLines() {
  if (content_.directory) {
    // A sub-directory's listing, drawn in the reading's set.
    lines_ = ViewLines(reading_);
    listing_ = C64Listing(*content_.directory, SetOf(reading_));
    for (const C64Line& line : listing_) {
      std::uint8_t* cells = lines_.AddLine(line.size());
      for (const C64Cell& cell : line) *cells++ = cell.glyph;
    }
    lines_.Finish();
    return;
  }
  listing_.clear();
  lines_ = FileViewLines(content_.entry, content_.file, form_, reading_);
}

// A line's text as the list and the clipboard hold it: a listing's as the
// lister's --view prints it (its reverse-video header is no control code).
void TFileView::AppendText(std::size_t line, std::span<const std::uint8_t> cells) {
  if (content_.directory && line < listing_.size()) {
    text_ += C64LineUtf16(listing_[line]);
    return;
  }
  AppendLineUtf16(text_, cells, reading_);
}

int TFileView::RowHeight() const { return reading_ == Reading::Ascii ? ascii_.cy : cell_; }
int TFileView::CellWidth() const { return reading_ == Reading::Ascii ? ascii_.cx : cell_; }

void TFileView::FillList() {
  ListBox1.BeginUpdate();
  ListBox1.Clear();
  ListBox1.SetRowHeight(RowHeight());
  ListBox1.Reserve(lines_.size(), lines_.size() * 2 * (lines_.Widest() / 2 + 1));
  std::size_t line = 0;
  lines_.ForEach([this, &line](std::span<const std::uint8_t> cells) {
    text_.clear();
    AppendText(line++, cells);
    ListBox1.AddText(text_);
  });
  ListBox1.SetScrollWidth(static_cast<int>(lines_.Widest()) * CellWidth() + 2 * win::Scale(Margin));
  ListBox1.EndUpdate();
}

void TFileView::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int strip = win::Scale(ButtonStrip);
  const int listHeight = std::max<int>(0, client.bottom - strip);
  MoveWindow(ListBox1.Handle(), 0, 0, client.right, listHeight, TRUE);
  MoveWindow(picture_.Handle(), 0, 0, client.right, listHeight, TRUE);
  const int buttonTop = listHeight + win::Scale(8);
  MoveWindow(SaveButton.Handle(), win::Scale(8), buttonTop, win::Scale(83), win::Scale(25), TRUE);
  MoveWindow(HexButton.Handle(), win::Scale(99), buttonTop, win::Scale(83), win::Scale(25), TRUE);
  for (win::BitButton* button : {&CodeButton, &SavePictureButton})
    MoveWindow(button->Handle(), win::Scale(190), buttonTop, win::Scale(83), win::Scale(25), TRUE);
}

// A picture view copies its picture.
void TFileView::CopyLines() {
  if (showsPicture_) {
    win::SetClipboardPicture(Handle(), content_.picture->image);
    return;
  }
  text_.clear();
  std::size_t line = 0;
  lines_.ForEach([this, &line](std::span<const std::uint8_t> cells) {
    AppendText(line++, cells);
    text_ += u"\r\n";
  });
  win::SetClipboardText(Handle(), std::wstring(text_.begin(), text_.end()));
  text_.clear();
  text_.shrink_to_fit();
}

void TFileView::HexClick() {
  if (!CanSwitchToHex()) return;
  if (ShowsHex()) {
    showsPicture_ = content_.picture.has_value();
    form_ = content_.form;
  } else {
    showsPicture_ = false;
    form_ = ViewForm::Hex;
  }
  ShowForm();
  if (!showsPicture_ && GetFocus() == picture_.Handle()) ListBox1.Focus();
  if (showsPicture_ && GetFocus() == ListBox1.Handle()) picture_.Focus();
}

// Machine code from any other form, and back to the form the view opened
// in; a view that opened in its machine code has H for the hex dump.
void TFileView::CodeClick() {
  if (!CanSwitchToCode() || (form_ == ViewForm::Code && content_.form == ViewForm::Code)) {
    MessageBeep(MB_OK);
    return;
  }
  form_ = form_ == ViewForm::Code ? content_.form : ViewForm::Code;
  ShowForm();
}

// As the main window's list: the selected row, else the focus row; the
// listing's first line is its header, its last the free blocks.
int TFileView::CurrentEntry() const {
  if (!content_.directory) return -1;
  HWND list = ListBox1.Handle();
  LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) row = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
  const auto entries = static_cast<LRESULT>(content_.directory->entries.size());
  return row >= 1 && row <= entries ? static_cast<int>(row - 1) : -1;
}

void TFileView::OpenEntry() {
  const int entry = CurrentEntry();
  if (entry < 0) {
    MessageBeep(MB_OK);
    return;
  }
  SendMessageW(GetWindow(Handle(), GW_OWNER), WM_FILEVIEWOPENENTRY, static_cast<WPARAM>(entry),
               reinterpret_cast<LPARAM>(this));
}

void TFileView::ShowReading(Reading reading) {
  if (reading == reading_ || !Visible()) return;
  if (reading == Reading::Ascii && content_.directory) {  // a listing is the C64's own, in one of its sets
    MessageBeep(MB_OK);
    return;
  }
  HWND list = ListBox1.Handle();
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  reading_ = reading;
  for (const ReadingItem& r : kReadings)
    if (r.reading == reading)
      CheckMenuRadioItem(GetSystemMenu(Handle(), FALSE), IDM_FILEVIEW_ASCII, IDM_FILEVIEW_LOWER, r.id, MF_BYCOMMAND);
  if (showsPicture_) return;  // the lines are made in the reading when they are shown
  MakeLines();
  FillList();
  // The place in the file stays where the lines are the same ones, as in
  // the two C64 sets; the ASCII reading's lines may end elsewhere.
  const LRESULT last = ListBox1.Count() - 1;
  if (selected != LB_ERR) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::min(selected, last)), 0);
  if (top > 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::min(top, last)), 0);
}

void TFileView::SaveClick() {
  if (content_.directory) {  // a directory is no file to save
    MessageBeep(MB_OK);
    return;
  }
  win::SaveDialog dialog;
  dialog.Filter = std::string("All files\0*.*\0", 14);
  dialog.FileName = content_.saveName;
  if (RunSaveDialog(dialog)) SaveAs(dialog.FileName);
}

// Asks before an overwrite. The dialog may move the current directory,
// which the main window's Next and Back go by: it goes back to where it was.
bool TFileView::RunSaveDialog(win::SaveDialog& dialog) {
  dialog.Options = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER |
                   OFN_ENABLESIZING;
  const std::string folder = ::CurrentDirectory();
  const bool chosen = dialog.Execute(Handle());
  ::ChangeDirectory(folder);
  return chosen;
}

// The file the chosen name stands for, as every program takes a name typed
// in a dialog: its full path by the Win32 rules (a trailing dot goes). The
// viewer never writes an image, not even when asked to save over it; the
// image is known by its exact path, so a file beside it whose name differs
// only in such a dot is no image of this view.
std::string TFileView::SaveTarget(const std::string& path) const {
  const std::string target = NarrowPath(FullWidePath(WidePath(path)));
  if (SameFile(target, imagePath_)) throw EInOutError(ioAccessDenied);
  return target;
}

void TFileView::SaveAs(const std::string& path) { win::WriteWholeFile(SaveTarget(path), content_.file.bytes); }

// The Save dialog as Save shows it, for a PNG file of the name the file
// would be saved under, its extension .png.
void TFileView::SavePictureClick() {
  if (!content_.picture) {
    MessageBeep(MB_OK);
    return;
  }
  win::SaveDialog dialog;
  static constexpr char kFilter[] = "PNG pictures\0*.png\0All files\0*.*\0";
  dialog.Filter = std::string(kFilter, sizeof kFilter - 1);
  dialog.DefaultExt = "png";
  const std::size_t dot = content_.saveName.rfind('.');
  dialog.FileName = (dot == std::string::npos ? content_.saveName : content_.saveName.substr(0, dot)) + ".png";
  if (RunSaveDialog(dialog)) SavePictureAs(dialog.FileName);
}

// The picture as the lister's --png writes it: its 320 x 200 pixels, one a
// C64 pixel, without the border.
void TFileView::SavePictureAs(const std::string& path) {
  const std::string target = SaveTarget(path);
  std::vector<std::uint8_t> png;
  if (!content_.picture || !EncodePng(content_.picture->image, png))
    throw std::runtime_error("The picture cannot be written as PNG.");
  win::WriteWholeFile(target, png);
}

void TFileView::OnCommand(int id, int code, HWND) {
  const bool click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
  switch (id) {
    case IDM_FILEVIEW_COPY: CopyLines(); break;
    case IDM_FILEVIEW_SAVE: SaveClick(); break;
    case IDM_FILEVIEW_HEX: HexClick(); break;
    case IDM_FILEVIEW_CODE: CodeClick(); break;
    case IDM_FILEVIEW_SAVEPNG: SavePictureClick(); break;
    case IDM_FILEVIEW_OPEN: OpenEntry(); break;
    case IDC_FILEVIEW_LIST:
      // A double click on a row (one below the last selects the last, and
      // opens nothing) of a sub-directory's view.
      if (code == LBN_DBLCLK && content_.directory) {
        const DWORD at = GetMessagePos();
        POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        ScreenToClient(ListBox1.Handle(), &point);
        RECT row{};
        const LRESULT selected = SendMessageW(ListBox1.Handle(), LB_GETCURSEL, 0, 0);
        if (selected != LB_ERR &&
            SendMessageW(ListBox1.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(selected),
                         reinterpret_cast<LPARAM>(&row)) != LB_ERR &&
            PtInRect(&row, point))
          OpenEntry();
      }
      break;
    case IDM_FILEVIEW_ASCII: ShowReading(Reading::Ascii); break;
    case IDM_FILEVIEW_UPPER: ShowReading(Reading::UpperGraphics); break;
    case IDM_FILEVIEW_LOWER: ShowReading(Reading::LowerUpper); break;
    case IDC_FILEVIEW_SAVE:
      if (click) SaveClick();
      break;
    case IDC_FILEVIEW_HEX:
      if (click) HexClick();
      break;
    case IDC_FILEVIEW_CODE:
      if (click) CodeClick();
      break;
    case IDC_FILEVIEW_SAVEPNG:
      if (click) SavePictureClick();
      break;
  }
}

// A view that closes hides and lets its content go; its owner keeps it for
// the next view or deletes it. (Under Wine a window that is destroyed holds
// up the program for a moment; one that hides does not.)
void TFileView::OnClose() {
  Hide();
  ListBox1.Clear();
  content_ = {};
  lines_ = ViewLines();
  listing_ = {};
  picture_.Clear();
  showsPicture_ = false;
  imagePath_.clear();
  if (HWND owner = GetWindow(Handle(), GW_OWNER))
    PostMessageW(owner, WM_FILEVIEWCLOSED, 0, reinterpret_cast<LPARAM>(this));
}

bool TFileView::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlID != IDC_FILEVIEW_LIST) return false;
  ListBox1.MeasureItem(item);
  return true;
}

// A row is the C64's screen: its glyphs, or the ASCII reading's characters,
// in the C64's colours, the selected row in reverse video. The selection
// is all a row shows of the keyboard's place: no focus rectangle is drawn
// over the glyphs.
bool TFileView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_FILEVIEW_SAVE: SaveButton.Draw(item, 0); return true;
    case IDC_FILEVIEW_HEX: HexButton.Draw(item, 0); return true;
    case IDC_FILEVIEW_CODE: CodeButton.Draw(item, 0); return true;
    case IDC_FILEVIEW_SAVEPNG: SavePictureButton.Draw(item, 0); return true;
    case IDC_FILEVIEW_LIST: break;
    default: return false;
  }
  HDC dc = item.hDC;
  const RECT& row = item.rcItem;
  const bool isRow = item.itemID != static_cast<UINT>(-1) && item.itemID < lines_.size();
  const bool selected = isRow && (item.itemState & ODS_SELECTED);
  const COLORREF ink = selected ? Paper : Ink, paper = selected ? Ink : Paper;
  const int x = row.left + win::Scale(Margin);
  const std::span<const std::uint8_t> cells =
      isRow ? lines_[item.itemID] : std::span<const std::uint8_t>();
  SetBkColor(dc, paper);
  if (reading_ == Reading::Ascii) {
    // The characters are ASCII: one UTF-16 unit each.
    std::wstring text(cells.begin(), cells.end());
    SetTextColor(dc, ink);
    HGDIOBJ old = SelectObject(dc, asciiFont_.Handle());
    ExtTextOutW(dc, x, row.top + (row.bottom - row.top - ascii_.cy) / 2, ETO_OPAQUE | ETO_CLIPPED, &row,
                text.c_str(), static_cast<UINT>(text.size()), nullptr);
    SelectObject(dc, old);
    return true;
  }
  // The row's paper and its glyphs in one blit.
  glyphs_.DrawRow(dc, row.left, row.right - row.left, x, row.top, cells, SetOf(reading_), ink, paper);
  return true;
}

LRESULT TFileView::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (ListBox1.Handle()) Layout();
      return 0;
    case WM_SYSCOMMAND: {
      const UINT id = static_cast<UINT>(wParam & 0xFFF0);
      if (id == IDM_FILEVIEW_ASCII || id == IDM_FILEVIEW_UPPER || id == IDM_FILEVIEW_LOWER) {
        OnCommand(static_cast<int>(id), 0, nullptr);
        return 0;
      }
      break;
    }
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
      workKnown_ = false;
      break;
    case WM_CTLCOLORLISTBOX:
      // Below the last line the list is the C64's screen too.
      if (reinterpret_cast<HWND>(lParam) == ListBox1.Handle()) return reinterpret_cast<LRESULT>(paperBrush_.Handle());
      break;
  }
  return Form::HandleMessage(msg, wParam, lParam);
}
