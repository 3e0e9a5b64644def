// The Find all window: every file the find line's pattern matches in the
// folder (and its archives), one row each as "image: entry line", filled
// while the search goes on, with how far it has got under the rows. Enter
// or a double click on a row shows that image in the main window with the
// file selected; Esc stops a search that runs, or else closes the window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "browse/FolderSearch.h"
#include "ui/ControlIds.h"
#include "win/Form.h"
#include "win/Gdi.h"
#include "win/Label.h"
#include "win/ListBox.h"

// What the window asks of its owner: to show the image of row wParam (an
// Enter, a double click); to stop the search, answered TRUE when one ran (Esc).
inline constexpr UINT WM_FINDALLSHOW = WM_APP + 31;
inline constexpr UINT WM_FINDALLSTOP = WM_APP + 32;

class TFindAll : public win::Form {
 public:
  // What a row shows: the image, by the folder's name and the member's
  // place, and the entry.
  struct Row {
    std::string folder;
    std::string name;
    std::size_t member;
    std::uint32_t entry;
  };

  // Owned by `owner`; the rows in `rowFont` (the main window's list's).
  TFindAll(HWND owner, HFONT rowFont);
  ~TFindAll() override { DestroyHandle(); }

  // A new search of `pattern` in `folder`: no rows, the title names it; the
  // window shows beside its owner (or where the user left it).
  void Begin(const std::string& pattern, const std::string& folder);
  // The files of the images found, in the order found.
  void Add(const std::vector<FoundImage>& found);
  void SetStatus(const std::string& text) { Status.SetUnicodeText(text); }
  const std::vector<Row>& Rows() const { return rows_; }
  std::size_t ImagesFound() const { return images_; }


  win::ListBox List;
  win::Label Status;

 protected:
  void OnCommand(int id, int code, HWND control) override;
  void OnCancelKey() override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMeasureItem(MEASUREITEMSTRUCT& item) override;
  // Enter on the list shows its row (as a button's click, code 0).
  int DefaultButtonId() const override { return IDC_FINDALL_LIST; }

 private:
  void ShowSelected();

  HWND owner_;
  bool placed_ = false;  // put beside the owner once; the user's place stays after
  std::string folder_;
  std::vector<Row> rows_;
  std::size_t images_ = 0;
  win::Font font_;
};
