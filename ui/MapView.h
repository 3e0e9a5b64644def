// The disk's map: a window with a cell for each sector of the shown image,
// its tracks as rows the way its format lays them out (21 down to 17
// sectors on a 1541, 40 on a 1581, 29 down to 23 on an 8050), each cell in
// the colour of what holds it (image/DiskMap.h), the counts of each kind in
// a legend beside it, the disk's files with their colours, and the chain of
// the file chosen there or in the main window's list, its cells marked and
// its track/sector links listed. The status line names what holds the
// sector under the pointer. Owned by the main window, which opens it with
// Ctrl+M; one at a time, kept hidden once closed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "image/Disk.h"
#include "image/DiskMap.h"
#include "ui/ControlIds.h"
#include "ui/FileView.h"
#include "win/Form.h"
#include "win/Gdi.h"
#include "win/Label.h"
#include "win/ListBox.h"

// What a map window shows of one image.
struct MapContent {
  std::string title;  // the window's caption, UTF-8
  ViewedImage image;
  Disk disk;
  DiskMap map;
  std::string note;  // why an image has no map, shown in place of the status line's hint (UTF-8)
};

// The map of the image. Read failures raise EInOutError (an image that is
// no disk, a tape or a PC file, too); a directory the image cuts short
// maps what was read of it, and `cut` holds the failure, for the caller to
// raise once the map shows.
MapContent ReadMapContent(const ViewedImage& image, std::exception_ptr& cut);

// The colour a cell of the map is drawn in, as 0xRRGGBB: by its use, and a
// file's cell in its file's colour (MapFileColour).
std::uint32_t MapCellColour(const MapCell& cell);
// Each file's colour from the C64's palette (image/C64Palette.h), in turn
// by its index among the map's files, leaving out the colours of the
// other uses and the map's black paper.
std::uint32_t MapFileColour(std::size_t file);

class TMapView : public win::Form {
 public:
  explicit TMapView(HWND owner);
  ~TMapView() override { DestroyHandle(); }

  // Shows the map, no file chosen: placed beside the owner where the
  // screen has room and given the keyboard when `activate`, else where it
  // stands, the keyboard left where it is.
  void Open(MapContent content, bool activate);

  const MapContent& Content() const { return content_; }
  // Chooses the file (an index into the map's files; -1 for none): its
  // row in the list of files, its cells marked, its links listed.
  void SelectFile(int file);
  int SelectedFile() const { return selected_; }

  // Where the cell of a sector lies in the window's client area; empty for
  // a sector the map has not.
  RECT CellRect(unsigned track, unsigned sector) const;
  // The sector at a point of the client area; false for none.
  bool CellAt(POINT point, unsigned& track, unsigned& sector) const;
  // What the status line says of a sector (UTF-8).
  std::string SectorText(unsigned track, unsigned sector) const;
  // Paints the map (the cells and the track and sector numbers) on `dc`,
  // which stands for the client area.
  void PaintMap(HDC dc) const;

  win::ListBox Legend;  // a row a use: its colour, its name and its count
  win::ListBox Files;   // a row a file: its colour, its name, type and sectors
  win::ListBox Links;   // the chosen file's sectors, each with its link
  win::Label Status;

 protected:
  void OnCommand(int id, int code, HWND control) override;
  void OnCancelKey() override { Close(); }
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  bool OnMeasureItem(MEASUREITEMSTRUCT& item) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void Place();
  void FillLists();
  void PointAt(POINT point);
  void RenderCells();
  std::string FileName(std::size_t file) const;

  MapContent content_;
  int selected_ = -1;
  std::vector<bool> marked_;  // the cells of the chosen file
  // The grid in pixels of the screen: its place, a cell's size, the gap
  // between cells, the widest track's sectors.
  RECT grid_{};
  int cellWidth_ = 12, cellHeight_ = 12, gap_ = 1;
  unsigned widest_ = 0;
  int numberEvery_ = 1;   // a track's number beside every n-th row
  int sectorEvery_ = 5;   // a sector's number over every n-th column
  std::vector<std::uint32_t> pixels_;  // the grid as drawn, 0xRRGGBB top row first
  win::Font font_;
  std::wstring lastStatus_;
};
