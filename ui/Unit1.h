// Form1, the main window: the directory list on top (DirectoryList), the
// image's name under it, and four buttons with the info picture between
// them. It is the surface the image reader draws on and the platform of the
// browsing commands: the system's (SystemPlatform), with the window's own
// parts. Its commands are keys, buttons and items of the window menu alike.
#pragma once

#include <windows.h>
#include <shellapi.h>  // HDROP (its functions are taken when first needed)

#include <memory>
#include <string>
#include <vector>

#include "browse/Browse.h"
#include "browse/SystemPlatform.h"
#include "image/C64Text.h"
#include "image/Disk.h"
#include "image/ViewerSurface.h"
#include "ui/ControlIds.h"
#include "ui/DirectoryList.h"
#include "ui/FileView.h"
#include "ui/FindAll.h"
#include "ui/KeysBox.h"
#include "ui/MapView.h"
#include "win/BitButton.h"
#include "win/Form.h"
#include "win/Edit.h"
#include "win/Gdi.h"
#include "win/Label.h"
#include "win/ListBox.h"
#include "win/OpenDialog.h"
#include "win/Picture.h"
#include "win/ToolTip.h"

class TForm1 : public win::Form, public ViewerSurface, public SystemPlatform {
 public:
  TForm1();
  ~TForm1() override {
    search_.reset();  // its thread ends before the window it tells
    findAll_.reset();
    DestroyHandle();
  }

  // ViewerSurface: the lines and the disk go to the list.
  void ClearLines() override { directory_.Clear(); }
  void AppendLine(const std::string& line) override { directory_.AppendLine(line); }
  void SetCaption(const std::string& text) override;
  void SetLabel(const std::string& text) override { Label1.SetUnicodeText(text); }
  void ShowingImage(const std::string& path) override;
  void ShowingMember(const std::string& archivePath, const std::string& member,
                     const std::shared_ptr<ImageSource>& bytes) override;
  void ShowDisk(const Disk& disk) override { directory_.ShowDisk(disk); }

  // What the list shows: the window's own lines, or the listing a C64 prints
  // for the disk, in one of its two character sets.
  using ListView = DirectoryList::View;
  void ShowView(ListView view);  // Ctrl+1, Ctrl+2, Ctrl+3, and the window menu

  // The window's parts of the platform.
  ViewerSurface& Surface() override { return *this; }
  bool ExecuteOpenDialog(std::string& chosenPath) override;
  void ShowNotice(const std::string& text) override;

  HWND HintWindow() const override { return hints_.Handle(); }
  void DrawHeldBack() override;

  // Event handlers.
  void FormShow();
  void FormKeyPress(char& key);
  void ListBox1KeyPress(char& key);
  void BitBtn1KeyPress(char& key);
  void BitBtn2KeyPress(char& key);
  void BitBtn3KeyPress(char& key);
  void BitBtn4KeyPress(char& key);
  void BitBtn1Click();  // Next
  void BitBtn2Click();  // Open
  void BitBtn3Click();  // Back
  void BitBtn4Click();  // Exit
  void Image1Click();
  void Image1DblClick();
  void FormDropFiles(HDROP drop);  // files dropped on the window
  void FormAppCommand(int command, bool& handled);  // mouse back / forward buttons
  void CopyShownImage();  // Ctrl+C, Ctrl+Insert
  void CopyShownPicture();  // Ctrl+Shift+C: the C64 view as a picture
  void RefreshFolder();   // F5
  void ViewFile();        // F3: the file view of the entry the list is on
  void ListBox1DblClick();  // on an entry: its file view
  void ShowKeys();        // F1: the keys and what they do, in a box
  void ShowMap();         // Ctrl+M: the map of the shown image, in the map's window
  // On the map of the shown image, if it is open, the chain of the entry
  // the list is on (as the list's selection moves).
  void MarkEntryOnMap();
  // The open map, once the window is idle after another image was shown:
  // that image's map.
  void FollowOnMap();
  // The view of entry `entry` of `disk` (the shown image's directory, or a
  // sub-directory's of it), of `image`, whose entries lie in
  // `place` ("GAMES/"; "" on the disk's own directory).
  void OpenView(const ViewedImage& image, const Disk& disk, std::size_t entry, const std::string& place);

  // The find line (Ctrl+F): a file name pattern as the lister's --find
  // takes it. Enter shows the next image of the folder, in Next's order,
  // that has a matching file, with that file selected; Shift+Enter the one
  // before; Find all lists every one in a window of its own. The search
  // runs beside the window, which shows how far it has got; Esc stops it,
  // and else closes the line.
  void OpenFindLine();   // Ctrl+F
  void CloseFindLine();
  bool FindLineOpen() const { return findLineOpen_; }
  void FindNext(SearchDirection direction);  // Enter, Shift+Enter in the find line
  void FindAll();                            // Find all, Alt+A
  // Stops the search that runs, if any; true when one ran.
  bool StopSearch();
  bool Searching() const { return search_ != nullptr; }
  // The Find all window, made at the first Find all; nullptr before.
  TFindAll* FindAllWindow() const { return findAll_.get(); }

  // The Keys box, made when first asked for.
  TKeysBox& KeysBox();
  // The map's window, nullptr before it was made.
  TMapView* MapView() const { return mapView_.get(); }
  // The file views open now, oldest first.
  const std::vector<std::unique_ptr<TFileView>>& FileViews() const { return fileViews_; }
  // The full path of the image shown (or last being shown), its name
  // exactly as it was opened (for a member of an archive, the archive's);
  // empty before any.
  const std::string& ShownImagePath() const { return shownImage_.path; }
  // The name of the member shown, empty when the image is no member.
  const std::string& ShownMember() const { return shownImage_.memberName; }
  // The directory entry (0-based, in list order) of the row the list is
  // on: the selected one, or the focus row when none is selected; -1 when
  // that row is no entry.
  int SelectedEntry() const { return directory_.CurrentEntry(); }
  // The character set of the file views: the C64 view's, or the set the
  // C64 starts in.
  CharSet ViewCharSet() const { return directory_.ViewSet(); }

  win::ListBox ListBox1;
  win::Label Label1;
  win::Picture Image1;
  win::BitButton BitBtn1;  // Next
  win::BitButton BitBtn2;  // Open
  win::BitButton BitBtn3;  // Back
  win::BitButton BitBtn4;  // Exit
  win::OpenDialog OpenDialog1;
  win::Label FindLabel;
  win::Edit FindEdit;
  win::BitButton FindAllButton;
  win::Label FindStatus;

 protected:
  void OnFirstShow() override;
  // What the window's first paint does not need: the hints, the About box's controls.
  void OnFirstPainted() override;
  void OnCommand(int id, int code, HWND control) override;
  void OnCancelKey() override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMeasureItem(MEASUREITEMSTRUCT& item) override;
  int DefaultButtonId() const override { return IDC_BITBTN1; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void CloseOnEsc(char key);
  bool StartSearch(SearchDirection direction, bool all);
  void LeaveFindOfNext();
  void SearchTold();       // the search's word, on the GUI thread
  void ShowSearchProgress();
  void TellSearch(const std::string& before, const FolderSearch& search, const char* after);
  void ShowFound(const std::string& folder, const std::string& name, std::size_t member, std::uint32_t entry);

  DirectoryList directory_{ListBox1};
  std::string caption_;      // the caption as the image's bytes, for the copy
  bool imageShown_ = false;  // a caption of an image has been set
  ViewedImage shownImage_;   // by its full path: the current directory may change while it is shown
  std::vector<std::unique_ptr<TFileView>> fileViews_;
  std::unique_ptr<TFileView> spareView_;  // a view closed before, hidden, for the next one
  std::unique_ptr<TKeysBox> keysBox_;
  std::unique_ptr<TMapView> mapView_;
  win::Font font_;  // the form's font, used by the buttons
  win::Font listFont_;
  win::Font labelFont_;
  win::Bitmap nextGlyph_;
  win::Bitmap openGlyph_;
  win::Bitmap backGlyph_;
  win::Bitmap exitGlyph_;
  win::Bitmap infoPicture_;
  win::ToolTip hints_;
  bool findLineOpen_ = false;
  std::string searchPattern_;  // as typed, for the notices
  bool searchAll_ = false;
  bool searchFromImage_ = false;  // from the image on screen, not the whole folder
  WPARAM searchSerial_ = 0;  // the number of the latest search
  std::unique_ptr<FolderSearch> search_;  // the search that runs, if any
  std::unique_ptr<TFindAll> findAll_;
};

extern TForm1* Form1;
