#include "ui/MapView.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "image/C64Palette.h"
#include "image/DirEntry.h"
#include "image/DisplayText.h"
#include "image/ImageFile.h"
#include "rtl/Errors.h"
#include "rtl/Unicode.h"
#include "ui/Resources.h"

namespace {
constexpr int Margin = 8;         // design pixels around the window's parts
constexpr int NumberColumn = 24;  // left of the grid, for the tracks' numbers
constexpr int Ruler = 14;         // over the grid, for the sectors' numbers
constexpr int Column = 236;       // the legend and the lists beside the grid
constexpr int Gap = 12;           // between the grid and them
constexpr int RowHeight = 16;
constexpr int LegendRows = static_cast<int>(kSectorUses);
constexpr int FilesHeight = 150, LinksHeight = 120;
constexpr int StatusHeight = 17;
constexpr int BesideOwner = 8;  // design pixels between the map and the main window beside it
// The grid as large as this at most (design pixels): a cell 14 wide and
// 12 high, a 1541's 35 tracks of 21 sectors 420 high; an 8250's 154
// tracks get 3 pixels a row.
constexpr int GridHeight = 440, GridWidth = 336;
constexpr int MaxCellWidth = 14, MaxCellHeight = 12, MinCell = 3;

// The colour of each use by its palette index (image/C64Palette.h): the
// greys for what the DOS keeps and what is free, red for the faults,
// brown for what cannot be read; a file's cell is its file's colour, and
// the map's paper is black.
constexpr std::uint8_t kUseColour[kSectorUses] = {
    11,  // Free: dark grey
    1,   // Bam: white
    15,  // Directory: light grey
    0,   // File: its file's colour
    12,  // Used: grey
    2,   // CrossLinked: red
    10,  // MarkedFree: light red
    9,   // Unreadable: brown
};
// The files' colours in turn: the palette's colours that no use has.
constexpr std::uint8_t kFileColours[] = {5, 14, 7, 4, 3, 8, 13, 6};
constexpr const char* kUseNames[kSectorUses] = {
    "Free", "Header and BAM", "Directory", "Files", "Used in the BAM, no file's", "Cross-linked",
    "A file's, free in the BAM", "Unreadable",
};

std::uint32_t PaletteColour(std::uint8_t index) {
  const Rgb c = kC64Palette[index];
  return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}
COLORREF ColourRef(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

std::string SectorPlace(TrackSector at) { return std::to_string(at.track) + "/" + std::to_string(at.sector); }

// A swatch of colour at the left of a list row; the row's text beside it.
void FillSwatch(HDC dc, const RECT& swatch, std::uint32_t rgb) {
  HBRUSH brush = CreateSolidBrush(ColourRef(rgb));
  FillRect(dc, &swatch, brush);
  DeleteObject(brush);
}
// Its frame, in the map's black paper: a white swatch shows on a white row.
void FrameSwatch(HDC dc, const RECT& swatch) {
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FrameRect(dc, &swatch, black);
}
}  // namespace

std::uint32_t MapFileColour(std::size_t file) { return PaletteColour(kFileColours[file % std::size(kFileColours)]); }

std::uint32_t MapCellColour(const MapCell& cell) {
  if (cell.use == SectorUse::File && cell.owner >= 0) return MapFileColour(static_cast<std::size_t>(cell.owner));
  return PaletteColour(kUseColour[static_cast<unsigned>(cell.use)]);
}

MapContent ReadMapContent(const ViewedImage& image, std::exception_ptr& cut) {
  MapContent content;
  cut = nullptr;
  try {
    if (image.member) {
      ImageFile opened(*image.member, image.memberName);
      ReadDiskMap(opened, content.disk, content.map);
    } else {
      ReadDiskMap(image.path, content.disk, content.map);
    }
  } catch (const EInOutError&) {
    if (content.map.cells.empty()) throw;
    cut = std::current_exception();  // a directory cut short: the map of what was read
  }
  content.title = image.Title() + " - map";
  content.image = image;
  return content;
}

TMapView::TMapView(HWND owner) : font_("MS Sans Serif", -11) {
  CreateHandle({.className = "TMapView",
                .caption = "",
                .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                .exStyle = 0,
                .clientWidth = 600,
                .clientHeight = 480,
                .centred = false,
                .left = 0,
                .top = 0,
                .owner = owner,
                .iconId = IDI_FLOPPY});
  HWND form = Handle();
  Files.Create(form, IDC_MAP_FILES, {0, 0, Column, FilesHeight}, RowHeight, CP_ACP);
  Links.Create(form, IDC_MAP_LINKS, {0, 0, Column, LinksHeight}, RowHeight, CP_ACP);
  Legend.Create(form, IDC_MAP_LEGEND, {0, 0, Column, LegendRows * RowHeight}, RowHeight, CP_ACP, LBS_NOSEL);
  Status.Create(form, IDC_MAP_STATUS, "", {0, 0, 100, StatusHeight});
  for (win::Control* control : std::initializer_list<win::Control*>{&Files, &Links, &Legend, &Status})
    control->SetFont(font_.Handle());
}

void TMapView::Open(MapContent content, bool activate) {
  content_ = std::move(content);
  selected_ = -1;
  marked_.assign(content_.map.cells.size(), false);
  lastStatus_.clear();
  SetWindowTextW(Handle(), WidePath(content_.title).c_str());
  Layout();
  FillLists();
  RenderCells();
  if (activate) Place();
  ShowWindow(Handle(), activate ? SW_SHOW : SW_SHOWNA);
  // A map shown before may have had its lists and status line elsewhere.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (activate) Files.Focus();
}

// The grid's cells as large as the screen's resolution lets them be, the
// lists beside it, the status line under both; the window fitted to them.
void TMapView::Layout() {
  const DiskMap& map = content_.map;
  widest_ = 1;
  for (unsigned t = 1; t <= map.tracks; ++t) widest_ = std::max(widest_, map.SectorsOn(t));
  const int tracks = std::max<int>(1, static_cast<int>(map.tracks));
  cellHeight_ = std::clamp(win::Scale(GridHeight) / tracks, MinCell, win::Scale(MaxCellHeight));
  cellWidth_ =
      std::clamp(win::Scale(GridWidth) / static_cast<int>(widest_), cellHeight_, win::Scale(MaxCellWidth));
  gap_ = std::min(cellWidth_, cellHeight_) >= win::Scale(5) ? 1 : 0;

  HDC dc = GetDC(Handle());
  const HGDIOBJ old = SelectObject(dc, font_.Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE twoDigits{};
  GetTextExtentPoint32W(dc, L"00", 2, &twoDigits);
  SelectObject(dc, old);
  ReleaseDC(Handle(), dc);
  numberEvery_ = 1;
  for (const int every : {1, 2, 5, 10, 20}) {
    numberEvery_ = every;
    if (every * cellHeight_ >= metrics.tmHeight) break;
  }
  sectorEvery_ = 5 * cellWidth_ >= twoDigits.cx + win::Scale(4) ? 5 : 10;

  const int margin = win::Scale(Margin);
  grid_.left = margin + win::Scale(NumberColumn);
  grid_.top = margin + win::Scale(Ruler);
  grid_.right = grid_.left + static_cast<int>(widest_) * cellWidth_;
  grid_.bottom = grid_.top + tracks * cellHeight_;

  const int column = grid_.right + win::Scale(Gap), width = win::Scale(Column);
  const int edges = 2 * GetSystemMetrics(SM_CYEDGE);
  const int legendHeight = LegendRows * win::Scale(RowHeight) + edges;
  int y = margin;
  MoveWindow(Legend.Handle(), column, y, width, legendHeight, FALSE);
  y += legendHeight + margin;
  MoveWindow(Files.Handle(), column, y, width, win::Scale(FilesHeight), FALSE);
  y += win::Scale(FilesHeight) + margin;
  const int linksHeight = std::max<int>(win::Scale(LinksHeight), grid_.bottom - y);
  MoveWindow(Links.Handle(), column, y, width, linksHeight, FALSE);
  y += linksHeight;

  const int statusTop = std::max<int>(y, grid_.bottom) + margin;
  const int clientWidth = column + width + margin;
  MoveWindow(Status.Handle(), margin, statusTop, clientWidth - 2 * margin, win::Scale(StatusHeight), FALSE);
  const int clientHeight = statusTop + win::Scale(StatusHeight) + margin;

  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
  RECT now{};
  GetWindowRect(Handle(), &now);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  if (now.right - now.left != w || now.bottom - now.top != h)
    SetWindowPos(Handle(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Beside the owner on the right, else on the left, where the screen has
// room; else against the screen's edge on the side with more room, so that
// as much of the owner's list shows as can. On the work area in any case.
void TMapView::Place() {
  HWND owner = GetWindow(Handle(), GW_OWNER);
  RECT frame{}, ownerPlace{};
  GetWindowRect(Handle(), &frame);
  GetWindowRect(owner, &ownerPlace);
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &screen)) work = screen.rcWork;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top, gap = win::Scale(BesideOwner);
  int left = ownerPlace.right + gap;
  if (left + width > work.right) left = ownerPlace.left - gap - width;
  if (left < work.left)
    left = work.right - ownerPlace.right >= ownerPlace.left - work.left ? work.right - width : work.left;
  left = std::max<int>(work.left, std::min<int>(left, work.right - width));
  const int top = std::max<int>(work.top, std::min<int>(ownerPlace.top, work.bottom - height));
  SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A file as the lists and the status line name it: its name as the main
// list shows its bytes (code page 1250) and its type; a sub-directory's
// file after its partition's name and a slash.
std::string TMapView::FileName(std::size_t file) const {
  const MapFile& mapped = content_.map.files[file];
  std::string_view raw = mapped.entry.Name();
  raw = raw.substr(0, raw.find('\xA0'));
  std::string place;
  for (std::int16_t p = mapped.parent; p >= 0; p = content_.map.files[static_cast<std::size_t>(p)].parent) {
    std::string_view partition = content_.map.files[static_cast<std::size_t>(p)].entry.Name();
    place.insert(0, Cp1250ToUtf8(partition.substr(0, partition.find('\xA0'))) + "/");
  }
  std::string type = TypeName(mapped.entry.Kind());
  for (char& c : type) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  return place + '"' + Cp1250ToUtf8(raw) + "\" " + type;
}

void TMapView::FillLists() {
  const DiskMap& map = content_.map;
  Legend.BeginUpdate();
  Legend.Clear();
  for (unsigned use = 0; use < kSectorUses; ++use)
    Legend.AddText(WidePath(std::string(kUseNames[use]) + "\t" + std::to_string(map.counts[use])));
  Legend.EndUpdate();

  Files.BeginUpdate();
  Files.Clear();
  for (std::size_t i = 0; i < map.files.size(); ++i) {
    const MapFile& file = map.files[i];
    const std::size_t sectors = file.chain.size() + file.sideSectors.size();
    std::string text = FileName(i) + ", " + std::to_string(sectors) + (sectors == 1 ? " sector" : " sectors");
    const auto count = [&file](SectorUse use) { return file.counts[static_cast<unsigned>(use)]; };
    if (count(SectorUse::CrossLinked)) text += ", " + std::to_string(count(SectorUse::CrossLinked)) + " cross-linked";
    if (count(SectorUse::MarkedFree)) text += ", " + std::to_string(count(SectorUse::MarkedFree)) + " free in the BAM";
    if (count(SectorUse::Unreadable)) text += ", " + std::to_string(count(SectorUse::Unreadable)) + " unreadable";
    Files.AddText(WidePath(text));
  }
  Files.EndUpdate();
  Links.Clear();
  Status.SetUnicodeText(content_.note.empty() ? "Point at a sector to see what holds it; choose a file to see its chain."
                                              : content_.note);
}

void TMapView::SelectFile(int file) {
  const DiskMap& map = content_.map;
  if (file < -1 || file >= static_cast<int>(map.files.size())) file = -1;
  selected_ = file;
  marked_.assign(map.cells.size(), false);
  SendMessageW(Files.Handle(), LB_SETCURSEL, static_cast<WPARAM>(file), 0);
  Links.BeginUpdate();
  Links.Clear();
  if (file >= 0) {
    const MapFile& mapped = map.files[static_cast<std::size_t>(file)];
    const bool linked = mapped.entry.Kind() != FileKind::Cbm;  // a partition's sectors lie in a row, unlinked
    const auto list = [&](const std::vector<TrackSector>& chain, const std::string& what, bool last) {
      for (std::size_t i = 0; i < chain.size(); ++i) {
        marked_[map.geometry->SectorsBefore(chain[i].track) + chain[i].sector] = true;
        std::string row = what + std::to_string(i + 1) + ":  " + SectorPlace(chain[i]);
        if (i + 1 < chain.size()) {
          if (linked) row += " -> " + SectorPlace(chain[i + 1]);
        } else if (last && (mapped.broke == ChainBreak::Loop || mapped.broke == ChainBreak::NoSector)) {
          row += " -> " + SectorPlace(mapped.brokeAt);
        } else if (linked && mapped.broke == ChainBreak::None) {
          row += ", the last";
        }
        Links.AddText(WidePath(row));
      }
    };
    list(mapped.chain, "", true);
    const std::string broke = ChainBreakText(mapped);
    if (!broke.empty()) Links.AddText(WidePath(broke));
    list(mapped.sideSectors, "side sector ", false);
  }
  Links.EndUpdate();
  RenderCells();
  InvalidateRect(Handle(), &grid_, FALSE);
}

RECT TMapView::CellRect(unsigned track, unsigned sector) const {
  const DiskMap& map = content_.map;
  if (track < 1 || track > map.tracks || sector >= map.SectorsOn(track)) return {};
  const int left = grid_.left + static_cast<int>(sector) * cellWidth_;
  const int top = grid_.top + static_cast<int>(track - 1) * cellHeight_;
  return {left, top, left + cellWidth_ - gap_, top + cellHeight_ - gap_};
}

bool TMapView::CellAt(POINT point, unsigned& track, unsigned& sector) const {
  if (!PtInRect(&grid_, point)) return false;
  track = static_cast<unsigned>((point.y - grid_.top) / cellHeight_) + 1;
  sector = static_cast<unsigned>((point.x - grid_.left) / cellWidth_);
  return track <= content_.map.tracks && sector < content_.map.SectorsOn(track);
}

std::string TMapView::SectorText(unsigned track, unsigned sector) const {
  const DiskMap& map = content_.map;
  std::string text = "Track " + std::to_string(track) + ", sector " + std::to_string(sector) + ": ";
  if (track < 1 || track > map.tracks || sector >= map.SectorsOn(track)) return text + "none";
  const MapCell& cell = map.At(track, sector);
  const auto owner = [&](std::int16_t who) {
    if (who == kDirectoryOwner) return std::string("the directory and BAM");
    if (who < 0) return std::string("no file");
    // Its place in its chain: "its sector 2 of 3".
    const MapFile& file = map.files[static_cast<std::size_t>(who)];
    std::string name = FileName(static_cast<std::size_t>(who));
    const TrackSector at{static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)};
    const auto in = std::find(file.chain.begin(), file.chain.end(), at);
    if (in != file.chain.end())
      return name + ", its sector " + std::to_string(in - file.chain.begin() + 1) + " of " +
             std::to_string(file.chain.size());
    if (std::find(file.sideSectors.begin(), file.sideSectors.end(), at) != file.sideSectors.end())
      return name + ", a side sector";
    return name;
  };
  switch (cell.use) {
    case SectorUse::Free: return text + "free" + (cell.owner >= 0 ? ", in " + owner(cell.owner) : std::string());
    case SectorUse::Bam: return text + "the header and BAM";
    case SectorUse::Directory: return text + "the directory";
    case SectorUse::File: return text + owner(cell.owner);
    case SectorUse::Used:
      return text + "used in the BAM, but no file's" + (cell.owner >= 0 ? ", in " + owner(cell.owner) : std::string());
    case SectorUse::CrossLinked: return text + "cross-linked: " + owner(cell.owner) + " and " + owner(cell.other);
    case SectorUse::MarkedFree: return text + owner(cell.owner) + ", but free in the BAM";
    case SectorUse::Unreadable:
      return text + "unreadable" + (cell.owner == kNoOwner ? std::string() : " (" + owner(cell.owner) + ")");
  }
  return text;
}

// The grid's pixels: the black paper, each cell in its colour, a chosen
// file's cells with a black square in their middle.
void TMapView::RenderCells() {
  const DiskMap& map = content_.map;
  const int width = static_cast<int>(widest_) * cellWidth_, height = static_cast<int>(map.tracks) * cellHeight_;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(height, 0)), 0);
  const int cw = cellWidth_ - gap_, ch = cellHeight_ - gap_;
  const int mark = std::max(1, std::min(cw, ch) / 2);
  for (unsigned t = 1; t <= map.tracks; ++t) {
    const std::size_t first = map.geometry->SectorsBefore(t);
    for (unsigned s = 0; s < map.SectorsOn(t); ++s) {
      const std::uint32_t colour = MapCellColour(map.cells[first + s]);
      const int x0 = static_cast<int>(s) * cellWidth_, y0 = static_cast<int>(t - 1) * cellHeight_;
      for (int y = 0; y < ch; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y0 + y) * width + x0, cw, colour);
      if (!marked_[first + s]) continue;
      const int mx = x0 + (cw - mark) / 2, my = y0 + (ch - mark) / 2;
      for (int y = 0; y < mark; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(my + y) * width + mx, mark, 0u);
    }
  }
}

void TMapView::PaintMap(HDC dc) const {
  const DiskMap& map = content_.map;
  const int width = static_cast<int>(widest_) * cellWidth_, height = static_cast<int>(map.tracks) * cellHeight_;
  if (width > 0 && height > 0) {
    BITMAPINFO format{};
    format.bmiHeader = win::TopDownBitmapHeader(width, height, 32);
    SetDIBitsToDevice(dc, grid_.left, grid_.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels_.data(), &format, DIB_RGB_COLORS);
  }
  const HGDIOBJ old = SelectObject(dc, font_.Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  for (unsigned t = 1; t <= map.tracks; ++t) {
    if (t != 1 && t % static_cast<unsigned>(numberEvery_) != 0) continue;
    const std::wstring number = WidePath(std::to_string(t));
    RECT place{grid_.left - win::Scale(NumberColumn), grid_.top + static_cast<int>(t - 1) * cellHeight_,
               grid_.left - win::Scale(4), 0};
    place.top += (cellHeight_ - metrics.tmHeight) / 2;
    place.bottom = place.top + metrics.tmHeight;
    DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &place, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
  }
  for (unsigned s = 0; s < widest_; s += static_cast<unsigned>(sectorEvery_)) {
    const std::wstring number = WidePath(std::to_string(s));
    RECT place{grid_.left + static_cast<int>(s) * cellWidth_, grid_.top - win::Scale(Ruler), 0, grid_.top};
    place.right = place.left + cellWidth_;
    DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &place,
              DT_LEFT | DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP);
  }
  SelectObject(dc, old);
}

void TMapView::PointAt(POINT point) {
  unsigned track = 0, sector = 0;
  if (!CellAt(point, track, sector)) return;
  const std::wstring text = WidePath(SectorText(track, sector));
  if (text == lastStatus_) return;
  lastStatus_ = text;
  SetWindowTextW(Status.Handle(), text.c_str());
}

void TMapView::OnCommand(int id, int code, HWND) {
  if (id == IDC_MAP_FILES && code == LBN_SELCHANGE) {
    const LRESULT row = SendMessageW(Files.Handle(), LB_GETCURSEL, 0, 0);
    SelectFile(row == LB_ERR ? -1 : static_cast<int>(row));
  }
}

bool TMapView::OnMeasureItem(MEASUREITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_MAP_LEGEND: Legend.MeasureItem(item); return true;
    case IDC_MAP_FILES: Files.MeasureItem(item); return true;
    case IDC_MAP_LINKS: Links.MeasureItem(item); return true;
  }
  return false;
}

// The legend's and the files' rows: a swatch of their colour, then the
// text; a use's count at the right.
bool TMapView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == IDC_MAP_LINKS) {
    Links.DrawItem(item);
    return true;
  }
  if (item.CtlID != IDC_MAP_LEGEND && item.CtlID != IDC_MAP_FILES) return false;
  const bool legend = item.CtlID == IDC_MAP_LEGEND;
  const win::ListBox& list = legend ? Legend : Files;
  HDC dc = item.hDC;
  const RECT& row = item.rcItem;
  const bool isRow = item.itemID != static_cast<UINT>(-1);
  const bool selected = isRow && !legend && (item.itemState & ODS_SELECTED);
  FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (!isRow) return true;
  const int pad = win::Scale(2), side = row.bottom - row.top - 2 * pad;
  const RECT swatch{row.left + pad + 1, row.top + pad, row.left + pad + 1 + side, row.bottom - pad};
  if (legend && item.itemID == static_cast<UINT>(SectorUse::File)) {
    // The files' colours, the first few side by side.
    for (int i = 0; i < 4; ++i)
      FillSwatch(dc, {swatch.left + i * side / 4, swatch.top, swatch.left + (i + 1) * side / 4, swatch.bottom},
                 MapFileColour(static_cast<std::size_t>(i)));
  } else if (legend && item.itemID < kSectorUses) {
    FillSwatch(dc, swatch, PaletteColour(kUseColour[item.itemID]));
  } else {
    FillSwatch(dc, swatch, MapFileColour(item.itemID));
  }
  FrameSwatch(dc, swatch);
  const std::wstring text = list.Item(static_cast<int>(item.itemID));
  const std::size_t tab = text.find(L'\t');
  const HGDIOBJ old = SelectObject(dc, font_.Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT place{swatch.right + win::Scale(6), row.top, row.right - win::Scale(4), row.bottom};
  const std::wstring left = text.substr(0, tab);
  DrawTextW(dc, left.c_str(), static_cast<int>(left.size()), &place,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (tab != std::wstring::npos) {
    const std::wstring right = text.substr(tab + 1);
    DrawTextW(dc, right.c_str(), static_cast<int>(right.size()), &place,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  if ((item.itemState & ODS_FOCUS) && !legend) DrawFocusRect(dc, &row);
  return true;
}

LRESULT TMapView::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Handle(), &paint);
      PaintMap(dc);
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT client{};
      GetClientRect(Handle(), &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      PaintMap(dc);
      return 0;
    }
    case WM_MOUSEMOVE:
      PointAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONDOWN: {
      // A click on a file's cell chooses that file.
      unsigned track = 0, sector = 0;
      if (CellAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, track, sector)) {
        const MapCell& cell = content_.map.At(track, sector);
        if (cell.owner >= 0) SelectFile(cell.owner);
      }
      return 0;
    }
  }
  return Form::HandleMessage(msg, wParam, lParam);
}
