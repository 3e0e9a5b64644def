#include "ui/Unit1.h"

#include <windowsx.h>  // GET_X_LPARAM

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "image/C64Listing.h"
#include "image/C64Picture.h"
#include "image/ImageFile.h"
#include "rtl/FileIO.h"
#include "rtl/Folder.h"
#include "rtl/Unicode.h"
#include "ui/Artwork.h"
#include "ui/KeysBox.h"
#include "ui/Resources.h"
#include "ui/Unit2.h"
#include "win/Application.h"
#include "win/Clipboard.h"
#include "win/MessageDialog.h"
#include "win/SystemFunction.h"

TForm1* Form1 = nullptr;

namespace {
constexpr char Esc = 27;
constexpr UINT EastEuropeanCodePage = 1250;
constexpr UINT_PTR kMapTimer = 1;  // the open map follows the image shown

// The find line's search tells the window from its thread (wParam the
// search's number, so that the word of a search since ended is known as such); its
// progress is shown a few times a second.
constexpr UINT WM_SEARCHTOLD = WM_APP + 30;
constexpr UINT_PTR SearchProgressTimer = 2;  // the map's timer is 1
constexpr UINT SearchProgressMs = 100;
// The list's height, design pixels: the whole of the space above the label,
// or above the find line while that is open.
constexpr int ListHeight = 257, ListHeightBesideFind = 213;

// The ends of the find line's search, as Next's notice tells the folder's.
constexpr char NoMatchAfterNotice[] = "No image after this one has a file that matches.";
constexpr char NoMatchBeforeNotice[] = "No image before this one has a file that matches.";
constexpr char NoMatchNotice[] = "No image of this folder has a file that matches.";

const char* EndNotice(bool fromImage, SearchDirection direction) {
  if (!fromImage) return NoMatchNotice;
  return direction == SearchDirection::Forward ? NoMatchAfterNotice : NoMatchBeforeNotice;
}

// A count as the window writes it, in groups of three: 100 000.
std::string Count(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
  return digits;
}

// A double click on a button is two clicks.
bool IsClick(int code) { return code == BN_CLICKED || code == BN_DOUBLECLICKED; }

// The folder of a full path; a drive's root keeps its backslash (C:\), which
// "C:" alone would not name. Empty for an empty path or a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string::npos) return {};
  if (last > 0 && path[last - 1] == ':') return path.substr(0, last + 1);
  return path.substr(0, last);
}

// The Open dialog's choices of files: every name an image of the viewer's
// formats has (FormatOfName; of a PC64 file's extensions those of the
// first ten files of a name, .p00-.p09, as the dialog's patterns cannot
// ask for digits) and an archive of them, and the 1541's images alone, as
// ever.
constexpr char OpenFilter[] =
    "All disk images\0*.d64;*.d71;*.d81;*.d80;*.d82;*.g64;*.t64;*.prg;*.p0?;*.s0?;*.u0?;*.r0?;*.zip;*.gz;*.d6z;*.d7z;"
    "*.d8z\0"
    "D64\0*.d64\0";

// The window menu's own part, in its order; a null text is a separator.
struct MenuCommand {
  UINT id;
  const char* text;
};
constexpr MenuCommand MenuCommands[] = {
    {0, nullptr},
    {IDM_VIEWFILE, "&View file\tF3"},
    {IDM_MAP, "Disk &map\tCtrl+M"},
    {IDM_COPY, "Co&py listing as text\tCtrl+C"},
    {IDM_COPYPICTURE, "Copy C64 view as pictu&re\tCtrl+Shift+C"},
    {IDM_REFRESH, "Re&ad folder again\tF5"},
    {IDM_OPEN, "Open another &image...\tAlt+O"},
    {IDM_FIND, "&Find files...\tCtrl+F"},
    {0, nullptr},
    {IDM_VIEW_OWN, "&Own lines\tCtrl+1"},
    {IDM_VIEW_UPPER, "C64 &upper case/graphics\tCtrl+2"},
    {IDM_VIEW_LOWER, "C64 &lower/upper case\tCtrl+3"},
    {0, nullptr},
    {IDM_KEYS, "&Keys...\tF1"},
};
}  // namespace

TForm1::TForm1()
    : font_("MS Sans Serif", -11),
      listFont_("Fixedsys", -11, FW_NORMAL, EASTEUROPE_CHARSET, FIXED_PITCH | FF_MODERN),
      labelFont_("Fixedsys", -13, FW_NORMAL, EASTEUROPE_CHARSET, FIXED_PITCH | FF_MODERN),
      nextGlyph_(ArtworkId(IDB_NEXT)),
      openGlyph_(ArtworkId(IDB_OPEN)),
      backGlyph_(ArtworkId(IDB_BACK)),
      exitGlyph_(ArtworkId(IDB_EXIT)),
      infoPicture_(ArtworkId(IDB_INFO)) {
  CreateHandle({.className = "TForm1",
                .caption = "Sektorskop",
                .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                .exStyle = WS_EX_ACCEPTFILES,
                .clientWidth = 273,
                .clientHeight = 379,
                .centred = true,
                .left = 0,
                .top = 0,
                .owner = win::App.Handle(),  // which has the taskbar button
                .iconId = IDI_FLOPPY});
  HWND form = Handle();

  // Creation order is the tab order: the list, then Next, Open, Back, Exit.
  ListBox1.Create(form, IDC_LISTBOX1, {0, 0, 273, 257}, 12, EastEuropeanCodePage);
  ListBox1.SetFont(listFont_.Handle());

  Label1.Create(form, IDC_LABEL1, "", {8, 272, 257, 17});
  Label1.SetFont(labelFont_.Handle());

  Image1.Create(form, IDC_IMAGE1, {117, 312, 33, 33});
  Image1.SetBitmap(infoPicture_.Handle());

  using Side = win::BitButton::GlyphSide;
  BitBtn1.Create(form, IDC_BITBTN1, "&Next", {168, 304, 83, 25}, Side::Right);
  BitBtn1.SetGlyph(nextGlyph_.Handle(), 2);
  BitBtn2.Create(form, IDC_BITBTN2, "&Open", {16, 344, 81, 25}, Side::Left);
  BitBtn2.SetGlyph(openGlyph_.Handle(), 1);
  BitBtn3.Create(form, IDC_BITBTN3, "&Back", {16, 304, 81, 25}, Side::Left);
  BitBtn3.SetGlyph(backGlyph_.Handle(), 2);
  BitBtn4.Create(form, IDC_BITBTN4, "&Exit", {168, 344, 83, 25}, Side::Right);
  BitBtn4.SetGlyph(exitGlyph_.Handle(), 2);
  for (win::BitButton* button : {&BitBtn1, &BitBtn2, &BitBtn3, &BitBtn4}) button->SetFont(font_.Handle());

  // The find line, hidden until Ctrl+F; after the buttons in the tab order.
  FindLabel.Create(form, IDC_FIND_LABEL, "Find:", {4, 218, 28, 17});
  FindEdit.Create(form, IDC_FIND_EDIT, {34, 215, 160, 21});
  FindAllButton.Create(form, IDC_FIND_ALL, "Find &all", {198, 214, 71, 23});
  FindStatus.Create(form, IDC_FIND_STATUS, "", {4, 239, 265, 17});
  for (win::Control* control : std::initializer_list<win::Control*>{&FindLabel, &FindEdit, &FindAllButton, &FindStatus}) {
    control->SetFont(font_.Handle());
    ShowWindow(control->Handle(), SW_HIDE);
  }

  OpenDialog1.Filter = std::string(OpenFilter, sizeof OpenFilter - 1);
  OpenDialog1.DefaultExt = "d64";
  OpenDialog1.Options = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;

  SetShortcuts(IDR_FORM1_SHORTCUTS);

  // The commands in the window menu after the system's, with their keys:
  // the same commands as the keys; the views as radio items.
  HMENU systemMenu = GetSystemMenu(form, FALSE);
  for (const MenuCommand& command : MenuCommands) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.fType = command.text ? MFT_STRING : MFT_SEPARATOR;
    if (command.id >= IDM_VIEW_OWN && command.id <= IDM_VIEW_LOWER) item.fType |= MFT_RADIOCHECK;
    item.wID = command.id;
    item.dwTypeData = const_cast<char*>(command.text);
    InsertMenuItemA(systemMenu, GetMenuItemCount(systemMenu), TRUE, &item);
  }
  CheckMenuRadioItem(systemMenu, IDM_VIEW_OWN, IDM_VIEW_LOWER, IDM_VIEW_OWN, MF_BYCOMMAND);
}

// The first show runs start-up before the window appears. What the first
// paint does not show comes after it, and before a click can reach the info
// picture.
void TForm1::OnFirstShow() { FormShow(); }

void TForm1::OnFirstPainted() {
  if (!hints_.Handle()) {
    hints_.Create(Handle());
    hints_.AddTool(Label1.Handle(), "Current Directory");
    // "Inforamtion" is spelled as users know the hint from every earlier version: kept on purpose.
    hints_.AddTool(Image1.Handle(), "Inforamtion About");
  }
  if (Form2) Form2->CreateControls();
  // The first file view's window, made now and kept hidden, so that F3
  // only fills and shows it.
  if (!spareView_) spareView_ = std::make_unique<TFileView>(Handle());
  // The map's window too, so that Ctrl+M only fills and shows it.
  if (!mapView_) mapView_ = std::make_unique<TMapView>(Handle());
}

// The list shows the view, and the window menu checks its item.
void TForm1::ShowView(ListView view) {
  if (!directory_.ShowView(view)) return;
  const UINT item = view == ListView::Own             ? IDM_VIEW_OWN
                    : view == ListView::UpperGraphics ? IDM_VIEW_UPPER
                                                      : IDM_VIEW_LOWER;
  CheckMenuRadioItem(GetSystemMenu(Handle(), FALSE), IDM_VIEW_OWN, IDM_VIEW_LOWER, item, MF_BYCOMMAND);
}

void TForm1::DrawHeldBack() { directory_.DrawHeldBack(); }

LRESULT TForm1::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_FINDALLSHOW) {
    if (findAll_ && wParam < findAll_->Rows().size()) {
      const TFindAll::Row row = findAll_->Rows()[wParam];
      ShowFound(row.folder, row.name, row.member, row.entry);
    }
    return 0;
  }
  if (msg == WM_FINDALLSTOP) return StopSearch() ? TRUE : FALSE;
  if (msg == WM_SEARCHTOLD) {
    if (search_ && wParam == searchSerial_) SearchTold();
    return 0;
  }
  if (msg == WM_TIMER && wParam == SearchProgressTimer) {
    ShowSearchProgress();
    return 0;
  }
  if (msg == WM_TIMER && wParam == kMapTimer) {
    KillTimer(Handle(), kMapTimer);
    FollowOnMap();
    return 0;
  }
  if (msg == WM_DROPFILES) {
    FormDropFiles(reinterpret_cast<HDROP>(wParam));
    return 0;
  }
  if (msg == WM_FILEVIEWCLOSED) {
    // The closed view is kept for the next one (one at most).
    const auto closed = std::find_if(fileViews_.begin(), fileViews_.end(),
                                     [&](const auto& view) { return reinterpret_cast<LPARAM>(view.get()) == lParam; });
    if (closed != fileViews_.end()) {
      if (!spareView_) spareView_ = std::move(*closed);
      fileViews_.erase(closed);
    }
    return 0;
  }
  if (msg == WM_FILEVIEWOPENENTRY) {
    // An entry of a sub-directory's view, read from the image that view is of.
    const auto from = std::find_if(fileViews_.begin(), fileViews_.end(),
                                   [&](const auto& view) { return reinterpret_cast<LPARAM>(view.get()) == lParam; });
    if (from != fileViews_.end() && (*from)->Directory() && wParam < (*from)->Directory()->entries.size()) {
      // The view's directory, copied: opening a view may move the list of views.
      const Disk directory = *(*from)->Directory();
      const ViewedImage image = (*from)->Image();
      const std::string place = (*from)->PlaceName();
      OpenView(image, directory, wParam, place);
    }
    return 0;
  }
  if (msg == WM_SYSCOMMAND) {
    // The window menu's commands of our own, chosen or by their keys.
    const UINT id = static_cast<UINT>(wParam & 0xFFF0);
    for (const MenuCommand& command : MenuCommands)
      if (command.text && command.id == id) {
        OnCommand(static_cast<int>(id), 0, nullptr);
        return 0;
      }
  }
  // A C64 view is the C64's screen, below its last line as well.
  if (msg == WM_CTLCOLORLISTBOX)
    if (HBRUSH background = directory_.Background()) return reinterpret_cast<LRESULT>(background);
  if (msg == WM_APPCOMMAND) {
    // Sent by the mouse's back and forward buttons (the system turns their
    // WM_XBUTTONUP into it) over any control of the window, or by a
    // keyboard's browser keys.
    bool handled = false;
    FormAppCommand(GET_APPCOMMAND_LPARAM(lParam), handled);
    if (handled) return TRUE;
  }
  return Form::HandleMessage(msg, wParam, lParam);
}

// The caption is the image's bytes, shown in the ANSI code page where that
// has one character per byte. In a code page of double-byte characters a
// lead byte would take the byte after it: there each byte is its character
// of code page 1250, as in the list, set as Unicode text (past the form's
// ANSI window procedure, which would take it back into the code page). A
// window text ends at a zero byte, so a zero in the disk name or ID shows as
// a blank, as in the list.
void TForm1::SetCaption(const std::string& text) {
  caption_ = text;
  std::string caption = text;
  for (char& c : caption)
    if (c == '\0') c = ' ';
  CPINFO ansi{};
  if (GetCPInfo(CP_ACP, &ansi) && ansi.MaxCharSize == 1) {
    SetWindowTextA(Handle(), caption.c_str());
  } else {
    std::wstring wide(caption.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(EastEuropeanCodePage, 0, caption.data(),
                                                             static_cast<int>(caption.size()), wide.data(),
                                                             static_cast<int>(wide.size()))));
    DefWindowProcW(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  imageShown_ = true;
}

bool TForm1::ExecuteOpenDialog(std::string& chosenPath) {
  // The dialog moves the current directory into the folders the user looks
  // at, even when it is cancelled. The browsing logic goes to the chosen
  // file's folder itself, and the list of names is the old folder's until
  // it has: the folder goes back to where it was in either case, so that a
  // failed change leaves both as they were.
  const std::string folder = ::CurrentDirectory();
  // It starts in the shown image's folder, not in the one Windows recalls
  // from the last file dialog (a file view's Save, say), and with no name
  // of its own, whose folder would come first.
  OpenDialog1.InitialDir = FolderOf(shownImage_.path);
  OpenDialog1.FileName.clear();
  DrawHeldBack();
  const bool chosen = OpenDialog1.Execute(Handle());
  ::ChangeDirectory(folder);
  if (chosen) chosenPath = OpenDialog1.FileName;
  return chosen;
}

void TForm1::ShowNotice(const std::string& text) {
  DrawHeldBack();
  win::MessageDlg(Handle(), text, "Information", MB_ICONINFORMATION | MB_OK);
}

void TForm1::FormShow() { ::FormShow(*this, SplitCommandLine(NarrowPath(GetCommandLineW()))); }

// The Esc handlers of the form and of its controls all do the same: Esc
// closes the window.
void TForm1::CloseOnEsc(char key) {
  if (key == Esc) Close();
}

void TForm1::FormKeyPress(char& key) { CloseOnEsc(key); }
void TForm1::ListBox1KeyPress(char& key) { CloseOnEsc(key); }
void TForm1::BitBtn1KeyPress(char& key) { CloseOnEsc(key); }
void TForm1::BitBtn2KeyPress(char& key) { CloseOnEsc(key); }
// Back closes on Esc as well, like the other buttons.
void TForm1::BitBtn3KeyPress(char& key) { CloseOnEsc(key); }
void TForm1::BitBtn4KeyPress(char& key) { CloseOnEsc(key); }

// A step of the user's own ends the find line's search for the next image
// (whose find would take the window away from where the user went); Find
// all's goes on, its rows naming their folder.
void TForm1::LeaveFindOfNext() {
  if (search_ && !searchAll_) StopSearch();
}

void TForm1::BitBtn1Click() {
  LeaveFindOfNext();
  ::BitBtn1Click(*this);
}
void TForm1::BitBtn2Click() {
  LeaveFindOfNext();
  ::BitBtn2Click(*this);
}
void TForm1::BitBtn3Click() {
  LeaveFindOfNext();
  ::BitBtn3Click(*this);
}
void TForm1::BitBtn4Click() { Close(); }

void TForm1::Image1Click() { Image1DblClick(); }
void TForm1::Image1DblClick() { Form2->ShowModal(); }

namespace {
using DragQueryFileFunction = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
using DragFinishFunction = void(WINAPI*)(HDROP);
}  // namespace

// The first of the dropped files opens as if chosen in the Open dialog; a
// folder opens its first image (OpenDroppedFile).
void TForm1::FormDropFiles(HDROP drop) {
  static const auto dragQueryFile = win::SystemFunction<DragQueryFileFunction>("shell32.dll", "DragQueryFileW");
  static const auto dragFinish = win::SystemFunction<DragFinishFunction>("shell32.dll", "DragFinish");
  std::wstring first;
  if (dragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    const UINT length = dragQueryFile(drop, 0, nullptr, 0);
    first.resize(length + 1);
    first.resize(dragQueryFile(drop, 0, first.data(), length + 1));
  }
  dragFinish(drop);
  // While a message box or the About box is up, the window takes nothing.
  if (first.empty() || !IsWindowEnabled(Handle())) return;
  LeaveFindOfNext();
  ::OpenDroppedFile(*this, NarrowPath(first));
}

void TForm1::FormAppCommand(int command, bool& handled) {
  handled = command == APPCOMMAND_BROWSER_BACKWARD || command == APPCOMMAND_BROWSER_FORWARD;
  if (command == APPCOMMAND_BROWSER_BACKWARD) BitBtn3Click();
  if (command == APPCOMMAND_BROWSER_FORWARD) BitBtn1Click();
}

// The shown image as text: in the own view the lister's --utf8 lines, the
// caption's and then each entry's (code page 1250, the 0xA0 fill as
// spaces); in a C64 view the listing's lines as it shows them; each ended by
// CRLF. Before any image was shown there is nothing to copy.
void TForm1::CopyShownImage() {
  if (imageShown_) win::SetClipboardText(Handle(), directory_.Text(caption_));
}

// The listing as the C64 view draws it, in its set (in the own view, the
// set the C64 starts in), the glyphs as at 100 %, with a cell's margin:
// the picture the lister's --png writes of the image.
void TForm1::CopyShownPicture() {
  const Disk* disk = directory_.ShownDisk();
  if (!imageShown_ || !disk) {
    MessageBeep(MB_OK);
    return;
  }
  const CharSet set = ViewCharSet();
  win::SetClipboardPicture(Handle(), DrawC64Lines(C64Listing(*disk, set), set, kC64PictureMargin));
}

void TForm1::RefreshFolder() {
  LeaveFindOfNext();
  ::RefreshImageNames(*this);
}

// Kept with the name exactly as the image was opened: "a.d64." is another
// file than "a.d64", and the file view and its Save go by this path.
void TForm1::ShowingImage(const std::string& path) {
  try {
    shownImage_.path = ExactFullPath(path);
  } catch (const EInOutError&) {
    shownImage_.path = path;
  }
  shownImage_.memberName.clear();
  shownImage_.member.reset();
  // An open map follows the image on screen, once the window has nothing
  // else to do: a timer's message comes when the queue is empty, so that
  // Next held down steps on as fast and the map shows where it stops.
  if (mapView_ && mapView_->Visible()) SetTimer(Handle(), kMapTimer, USER_TIMER_MINIMUM, nullptr);
}

// A member's bytes are kept while it is shown, so that its files' views read
// them rather than the archive again.
void TForm1::ShowingMember(const std::string& archivePath, const std::string& member,
                           const std::shared_ptr<ImageSource>& bytes) {
  ShowingImage(archivePath);
  shownImage_.memberName = member;
  shownImage_.member = bytes;
}

// The click has selected the row it was on; one below the last row selects
// the last, and opens nothing.
void TForm1::ListBox1DblClick() {
  const DWORD at = GetMessagePos();
  POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ScreenToClient(ListBox1.Handle(), &point);
  RECT row{};
  const LRESULT selected = SendMessageW(ListBox1.Handle(), LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR ||
      SendMessageW(ListBox1.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&row)) ==
          LB_ERR ||
      !PtInRect(&row, point))
    return;
  ViewFile();
}

// The view reads the entry's file from the image again, by the full path it
// was shown from; the entry is the one on screen, whatever the image holds
// now. What the main window shows stays as it is.
void TForm1::ViewFile() {
  const int entry = SelectedEntry();
  const Disk* disk = directory_.ShownDisk();
  if (entry < 0 || !disk || static_cast<std::size_t>(entry) >= disk->entries.size() || shownImage_.path.empty()) {
    MessageBeep(MB_OK);
    return;
  }
  OpenView(shownImage_, *disk, static_cast<std::size_t>(entry), "");
}

// A sub-directory (a 1581 partition) opens the view of its listing, from
// which its entries open theirs; a file, the view of the file. A directory
// the image cuts short shows what was read, and then its error.
void TForm1::OpenView(const ViewedImage& image, const Disk& disk, std::size_t entry, const std::string& place) {
  const DiskEntry& shown = disk.entries[entry];
  std::exception_ptr cut;
  FileViewContent content;
  if (IsSubdirectory(disk, shown)) {
    content = ReadDirectoryView(image, shown, place, cut);
  } else {
    content = ReadFileView(image, shown);
    content.title.insert(0, place);
  }
  std::unique_ptr<TFileView> view = spareView_ ? std::move(spareView_) : std::make_unique<TFileView>(Handle());
  view->Open(std::move(content), ReadingOf(ViewCharSet()), image.path, static_cast<int>(fileViews_.size()));
  fileViews_.push_back(std::move(view));
  if (cut) std::rethrow_exception(cut);
}

// The map reads the shown image again, by the full path it was shown from
// (or the member's bytes kept), into the one map window, which shows it
// whether it was open or not. A directory the image cuts short shows its
// map of what was read, and then its error.
void TForm1::ShowMap() {
  if (shownImage_.path.empty()) {
    MessageBeep(MB_OK);
    return;
  }
  std::exception_ptr cut;
  MapContent content = ReadMapContent(shownImage_, cut);
  if (!mapView_) mapView_ = std::make_unique<TMapView>(Handle());
  mapView_->Open(std::move(content), true);
  MarkEntryOnMap();
  if (cut) std::rethrow_exception(cut);
}

// The open map, of the image shown before, becomes the shown image's,
// without taking the keyboard or moving. An image that has no map (a tape,
// one that cannot be read) leaves it empty, saying why; the main window
// has shown the error.
void TForm1::FollowOnMap() {
  if (!mapView_ || !mapView_->Visible() || shownImage_.path.empty()) return;
  const ViewedImage& mapped = mapView_->Content().image;
  if (mapped.path == shownImage_.path && mapped.memberName == shownImage_.memberName &&
      mapped.member == shownImage_.member)
    return;
  std::exception_ptr cut;
  MapContent content;
  try {
    content = ReadMapContent(shownImage_, cut);
  } catch (const EInOutError& e) {
    content = MapContent{};
    content.image = shownImage_;
    content.title = shownImage_.Title() + " - map";
    content.note = e.what();
  }
  mapView_->Open(std::move(content), false);
  MarkEntryOnMap();
}

// The entry the main list is on, on the map of the image it lists.
void TForm1::MarkEntryOnMap() {
  if (!mapView_ || !mapView_->Visible()) return;
  const ViewedImage& mapped = mapView_->Content().image;
  if (mapped.path != shownImage_.path || mapped.memberName != shownImage_.memberName) return;
  const int entry = SelectedEntry();
  const Disk* disk = directory_.ShownDisk();
  if (entry >= 0 && disk && static_cast<std::size_t>(entry) < disk->entries.size()) mapView_->SelectFile(entry);
}

TKeysBox& TForm1::KeysBox() {
  if (!keysBox_) keysBox_ = std::make_unique<TKeysBox>(Handle());
  return *keysBox_;
}

void TForm1::ShowKeys() {
  DrawHeldBack();
  KeysBox().ShowModal();
}

void TForm1::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IDM_COPY:
      CopyShownImage();
      break;
    case IDM_COPYPICTURE:
      CopyShownPicture();
      break;
    case IDM_REFRESH:
      RefreshFolder();
      break;
    case IDM_VIEWFILE:
      ViewFile();
      break;
    case IDM_OPEN:
      BitBtn2Click();
      break;
    case IDM_KEYS:
      ShowKeys();
      break;
    case IDM_FIND:
      OpenFindLine();
      break;
    case IDC_FIND_EDIT:
      if (code == win::Edit::EnterCode) FindNext(SearchDirection::Forward);
      if (code == win::Edit::ShiftEnterCode) FindNext(SearchDirection::Backward);
      break;
    case IDC_FIND_ALL:
      if (IsClick(code)) FindAll();
      break;
    case IDM_MAP:
      ShowMap();
      break;
    case IDC_LISTBOX1:
      if (code == LBN_DBLCLK) ListBox1DblClick();
      if (code == LBN_SELCHANGE) MarkEntryOnMap();
      break;
    case IDM_VIEW_OWN:
      ShowView(ListView::Own);
      break;
    case IDM_VIEW_UPPER:
      ShowView(ListView::UpperGraphics);
      break;
    case IDM_VIEW_LOWER:
      ShowView(ListView::LowerUpper);
      break;
    case IDC_BITBTN1:
      if (IsClick(code)) BitBtn1Click();
      break;
    case IDC_BITBTN2:
      if (IsClick(code)) BitBtn2Click();
      break;
    case IDC_BITBTN3:
      if (IsClick(code)) BitBtn3Click();
      break;
    case IDC_BITBTN4:
      if (IsClick(code)) BitBtn4Click();
      break;
    case IDC_IMAGE1:
      if (code == STN_CLICKED) Image1Click();
      if (code == STN_DBLCLK) Image1DblClick();
      break;
  }
}

// Esc reaches the form as one key whatever has the focus; it goes to the
// key handler of the focused control, or of the form itself.
void TForm1::OnCancelKey() {
  // A search that runs is stopped first, wherever the focus is; then the
  // find line, from its own controls, is closed.
  if (StopSearch()) return;
  if (findLineOpen_ && (GetFocus() == FindEdit.Handle() || GetFocus() == FindAllButton.Handle())) {
    CloseFindLine();
    return;
  }
  using KeyHandler = void (TForm1::*)(char&);
  const std::pair<HWND, KeyHandler> handlers[] = {
      {ListBox1.Handle(), &TForm1::ListBox1KeyPress}, {BitBtn1.Handle(), &TForm1::BitBtn1KeyPress},
      {BitBtn2.Handle(), &TForm1::BitBtn2KeyPress},   {BitBtn3.Handle(), &TForm1::BitBtn3KeyPress},
      {BitBtn4.Handle(), &TForm1::BitBtn4KeyPress},
  };
  KeyHandler handler = &TForm1::FormKeyPress;
  HWND focus = GetFocus();
  for (const auto& [control, controlHandler] : handlers)
    if (focus == control) handler = controlHandler;
  char key = Esc;
  (this->*handler)(key);
}

bool TForm1::OnDrawItem(const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_LISTBOX1: directory_.DrawRow(item); return true;
    case IDC_BITBTN1: BitBtn1.Draw(item, DefaultButtonId()); return true;
    case IDC_BITBTN2: BitBtn2.Draw(item, DefaultButtonId()); return true;
    case IDC_BITBTN3: BitBtn3.Draw(item, DefaultButtonId()); return true;
    case IDC_BITBTN4: BitBtn4.Draw(item, DefaultButtonId()); return true;
    case IDC_FIND_ALL: FindAllButton.Draw(item, DefaultButtonId()); return true;
  }
  return false;
}

bool TForm1::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  if (item.CtlID != IDC_LISTBOX1) return false;
  ListBox1.MeasureItem(item);
  return true;
}

void TForm1::OpenFindLine() {
  if (!findLineOpen_) {
    findLineOpen_ = true;
    MoveWindow(ListBox1.Handle(), 0, 0, win::Scale(273), win::Scale(ListHeightBesideFind), TRUE);
    FindStatus.SetUnicodeText("");
    for (win::Control* control :
         std::initializer_list<win::Control*>{&FindLabel, &FindEdit, &FindAllButton, &FindStatus})
      ShowWindow(control->Handle(), SW_SHOW);
  }
  FindEdit.Focus();
  FindEdit.SelectAll();
}

void TForm1::CloseFindLine() {
  StopSearch();
  if (!findLineOpen_) return;
  findLineOpen_ = false;
  const bool focusInLine = GetFocus() == FindEdit.Handle() || GetFocus() == FindAllButton.Handle();
  for (win::Control* control : std::initializer_list<win::Control*>{&FindLabel, &FindEdit, &FindAllButton, &FindStatus})
    ShowWindow(control->Handle(), SW_HIDE);
  MoveWindow(ListBox1.Handle(), 0, 0, win::Scale(273), win::Scale(ListHeight), TRUE);
  if (focusInLine) ListBox1.Focus();
}

bool TForm1::StopSearch() {
  if (!search_) return false;
  KillTimer(Handle(), SearchProgressTimer);
  // Ended before its next image: the wait is one image's read at most.
  search_->Stop();
  TellSearch("Stopped: ", *search_, " images searched");
  search_.reset();
  return true;
}

// The pattern as the lister's --find reads it; a wrong one is told, and no
// search starts.
bool TForm1::StartSearch(SearchDirection direction, bool all) {
  StopSearch();
  const std::string pattern = FindEdit.UnicodeText();
  if (pattern.empty()) {
    MessageBeep(MB_OK);
    return false;
  }
  SearchQuery query;
  std::string error;
  query.byFile = query.file.Parse(pattern, false, error);
  if (!query.byFile) {
    ShowNotice(error);
    return false;
  }
  std::optional<FolderSearch::Request> request = SearchFromShown(*this, direction, imageShown_ && !all);
  searchPattern_ = pattern;
  searchAll_ = all;
  searchFromImage_ = imageShown_ && !all;
  if (all) {
    if (!findAll_) {
      findAll_ = std::make_unique<TFindAll>(Handle(), listFont_.Handle());
    }
    findAll_->Begin(pattern, request ? request->folder : std::string());
  }
  if (!request) {
    // Nothing lies that way: the end, as if searched.
    FindStatus.SetUnicodeText("No more files match; no image lies that way");
    if (all) findAll_->SetStatus("No images in this folder");
    ShowNotice(EndNotice(searchFromImage_, direction));
    return false;
  }
  request->query = std::move(query);
  request->all = all;
  HWND form = Handle();
  const WPARAM serial = ++searchSerial_;
  search_ = std::make_unique<FolderSearch>(Listing(), std::move(*request),
                                           [form, serial] { PostMessageW(form, WM_SEARCHTOLD, serial, 0); });
  ShowSearchProgress();
  SetTimer(form, SearchProgressTimer, SearchProgressMs, nullptr);
  if (!search_->Start()) SearchTold();  // no thread: it has run to its end
  return true;
}

void TForm1::FindNext(SearchDirection direction) { StartSearch(direction, false); }

void TForm1::FindAll() { StartSearch(SearchDirection::Forward, true); }

void TForm1::ShowSearchProgress() {
  if (search_) TellSearch("Searching: ", *search_, " images");
}

// The find line's status, and the Find all window's with what it found:
// how far the search has got.
void TForm1::TellSearch(const std::string& before, const FolderSearch& search, const char* after) {
  std::string text = before + Count(search.Searched()) + " of " + Count(search.Total()) + after;
  if (searchAll_ && findAll_) {
    text.insert(0, Count(findAll_->Rows().size()) + " files in " + Count(findAll_->ImagesFound()) + " images; ");
    findAll_->SetStatus(text);
  }
  FindStatus.SetUnicodeText(text);
}

// What the search found since its last word, and its end. A find of Enter
// or Shift+Enter is shown at once (the search has ended with it); Find all
// adds its rows as they come.
void TForm1::SearchTold() {
  FolderSearch::Word word = search_->Told();
  const std::vector<FoundImage>& found = word.found;
  if (searchAll_ && findAll_) findAll_->Add(found);
  if (!word.over) {
    ShowSearchProgress();
    return;
  }
  KillTimer(Handle(), SearchProgressTimer);
  const std::unique_ptr<FolderSearch> over = std::move(search_);
  over->Wait();
  const std::string folder = over->Asked().folder;
  const SearchDirection direction = over->Asked().direction;
  const bool fromImage = searchFromImage_;
  if (searchAll_) {
    TellSearch("", *over, " images searched");
    return;
  }
  if (!found.empty() && !found[0].entries.empty()) {
    TellSearch("Found in " + found[0].label + "; ", *over, " images searched");
    ShowFound(folder, found[0].name, found[0].member, found[0].entries[0]);
    return;
  }
  TellSearch("No more files match; ", *over, " images searched");
  ShowNotice(EndNotice(fromImage, direction));
}

// The image shown as Next shows it, and the file selected in the list.
void TForm1::ShowFound(const std::string& folder, const std::string& name, std::size_t member, std::uint32_t entry) {
  ::ShowFoundImage(*this, folder, name, member);
  directory_.SelectEntry(static_cast<int>(entry));
}
