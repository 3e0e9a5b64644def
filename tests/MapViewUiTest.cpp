// The disk's map window as the main window opens it with Ctrl+M: each
// cell's colour and the legend's counts against the test's own model of
// the fixture, the chain of the chosen entry marked and listed, the
// status line naming the sector under the pointer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ImageBuilder.h"
#include "tests/UiForms.h"
#include "tests/WindowArchives.h"
#include "ui/ControlIds.h"
#include "ui/MapView.h"
#include "ui/Unit1.h"

namespace {

using Lines = std::vector<std::wstring>;
using Cell = std::pair<int, int>;  // track, sector

// The C64's colours the map's kinds are drawn in (Pepto's palette), and
// the first files' colours, in turn.
constexpr std::uint32_t kFree = 0x444444, kBam = 0xFFFFFF, kDirectory = 0x959595, kUsed = 0x6C6C6C,
                        kCross = 0x68372B, kMarkedFree = 0x9A6759, kUnreadable = 0x433900;
constexpr std::uint32_t kFileColour[] = {0x588D43, 0x6C5EB5, 0xB8C76F};

// Sectors on a track of a 1541 (the 1541's four speed zones).
int D64Sectors(int track) { return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17; }

std::size_t D64Offset(int track, int sector) {
  std::size_t offset = 0;
  for (int t = 1; t < track; ++t) offset += static_cast<std::size_t>(D64Sectors(t)) * 256;
  return offset + static_cast<std::size_t>(sector) * 256;
}

// The sector used in the D64's BAM: its bit cleared, its track's count one less.
void UseInBam(ImageBuilder& image, int track, int sector) {
  std::uint8_t* entry = image.Sector(0) + 4 * track;
  entry[1 + sector / 8] = static_cast<std::uint8_t>(entry[1 + sector / 8] & ~(1u << (sector % 8)));
  --entry[0];
}

// "A" 17/0 -> 17/1 and "B" 16/0 -> 17/1 share 17/1; "C" at 15/0 is free in
// the BAM; 14/5 is used in the BAM and no file's.
void WriteCrossImage(const std::filesystem::path& path) {
  ImageBuilder image;
  image.Name("CROSS").BlankBam();
  image.Entry(1, 0, 0x82, "A", 2).File(1, 0, 17, 0, std::string(300, 'a'));
  image.Entry(1, 1, 0x82, "B", 2);
  image.Sector(1)[32 + 3] = 16, image.Sector(1)[32 + 4] = 0;
  image.Bytes()[D64Offset(16, 0)] = 17, image.Bytes()[D64Offset(16, 0) + 1] = 1;
  image.Entry(1, 2, 0x82, "C", 1).File(1, 2, 15, 0, "c");
  for (const auto& [t, s] : {Cell{17, 0}, Cell{17, 1}, Cell{16, 0}, Cell{14, 5}}) UseInBam(image, t, s);
  image.Write(path);
}

class MapForms : public Forms {
 protected:
  // Shows the image (at start-up, or by Open) and presses Ctrl+M in the
  // main list: the map window.
  TMapView& OpenMap(const std::filesystem::path& image) {
    dialogAnswer = image.string();
    if (IsWindowVisible(main)) {
      PostMessageA(main, WM_COMMAND, IDM_OPEN, 0);
      Pump();
    } else {
      ShowMain();
    }
    CtrlKey(Item(IDC_LISTBOX1), 'M');
    Pump();
    EXPECT_NE(Form1->MapView(), nullptr);
    return *Form1->MapView();
  }
  static Lines Rows(const win::ListBox& list) {
    Lines rows;
    for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Item(i));
    return rows;
  }
  // A cell's colour where no mark is (its top-left pixel), and in its
  // middle, where a chosen file's mark is.
  static std::uint32_t At(const TMapView& view, const std::vector<std::uint32_t>& pixels, int width, int track,
                          int sector, bool middle = false) {
    const RECT cell = view.CellRect(static_cast<unsigned>(track), static_cast<unsigned>(sector));
    const int x = middle ? (cell.left + cell.right) / 2 : cell.left;
    const int y = middle ? (cell.top + cell.bottom) / 2 : cell.top;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Every cell of a 1541's rows in the colour of what holds it, none past a
// track's last sector, and the counts of each kind beside the map.
TEST_F(MapForms, EachCellHasTheColourOfWhatHoldsItAndTheLegendCountsThem) {
  WriteCrossImage(dir_ / "cross.d64");
  TMapView& view = OpenMap(dir_ / "cross.d64");
  ASSERT_TRUE(view.Visible());
  EXPECT_EQ(view.Caption(), "cross.d64 - map");
  EXPECT_EQ(Rows(view.Legend), (Lines{L"Free\t676", L"Header and BAM\t1", L"Directory\t1", L"Files\t2",
                                     L"Used in the BAM, no file's\t1", L"Cross-linked\t1",
                                     L"A file's, free in the BAM\t1", L"Unreadable\t0"}));
  EXPECT_EQ(Rows(view.Files), (Lines{L"\"A\" PRG, 2 sectors, 1 cross-linked", L"\"B\" PRG, 2 sectors, 1 cross-linked",
                                    L"\"C\" PRG, 1 sector, 1 free in the BAM"}));

  const std::map<Cell, std::uint32_t> model = {
      {{18, 0}, kBam},   {{18, 1}, kDirectory},  {{17, 0}, kFileColour[0]}, {{16, 0}, kFileColour[1]},
      {{17, 1}, kCross}, {{15, 0}, kMarkedFree}, {{14, 5}, kUsed},
  };
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = Printed(view.Handle(), width, height);
  int wrong = 0;
  for (int t = 1; t <= 35; ++t) {
    for (int s = 0; s < D64Sectors(t); ++s) {
      const auto known = model.find({t, s});
      const std::uint32_t expected = known == model.end() ? kFree : known->second;
      const std::uint32_t drawn = At(view, pixels, width, t, s);
      if (drawn != expected && ++wrong <= 5)
        ADD_FAILURE() << "track " << t << " sector " << s << ": " << std::hex << drawn << ", not " << expected;
    }
    const RECT past = view.CellRect(static_cast<unsigned>(t), static_cast<unsigned>(D64Sectors(t)));
    EXPECT_TRUE(IsRectEmpty(&past)) << "track " << t << " has a cell past its last sector";
  }
  EXPECT_EQ(wrong, 0);
}

// The entry the main list is on, or the one chosen in the map's own list
// of files or by a click on its cell, has its cells marked and its links
// listed; the others' cells are not marked.
TEST_F(MapForms, ChoosingAnEntryMarksItsChainAndListsItsLinks) {
  WriteCrossImage(dir_ / "cross.d64");
  TMapView& view = OpenMap(dir_ / "cross.d64");
  const auto marked = [&view](const std::vector<Cell>& cells) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = Printed(view.Handle(), width, height);
    std::vector<Cell> found;
    for (const Cell& c : {Cell{17, 0}, Cell{17, 1}, Cell{16, 0}, Cell{15, 0}, Cell{14, 5}, Cell{18, 1}})
      if (At(view, pixels, width, c.first, c.second, true) == 0) found.push_back(c);
    EXPECT_EQ(found, cells);
  };
  // The main list's first row, as the map opens.
  EXPECT_EQ(view.SelectedFile(), 0);
  EXPECT_EQ(Rows(view.Links), (Lines{L"1:  17/0 -> 17/1", L"2:  17/1, the last"}));
  marked({{17, 0}, {17, 1}});

  // The first Down selects the row the list's focus is on, the next one the row after it.
  Key(Item(IDC_LISTBOX1), VK_DOWN);
  Pump();
  EXPECT_EQ(view.SelectedFile(), 0);
  Key(Item(IDC_LISTBOX1), VK_DOWN);
  Pump();
  EXPECT_EQ(view.SelectedFile(), 1);
  EXPECT_EQ(Rows(view.Links), (Lines{L"1:  16/0 -> 17/1", L"2:  17/1, the last"}));
  marked({{17, 1}, {16, 0}});

  Key(view.Files.Handle(), VK_DOWN);
  Pump();
  EXPECT_EQ(view.SelectedFile(), 2);
  EXPECT_EQ(SendMessageW(view.Files.Handle(), LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Rows(view.Links), (Lines{L"1:  15/0, the last"}));
  marked({{15, 0}});

  const RECT a = view.CellRect(17, 0);
  PostMessageA(view.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.left + 1, a.top + 1));
  Pump();
  EXPECT_EQ(view.SelectedFile(), 0);
  EXPECT_EQ(SendMessageW(view.Files.Handle(), LB_GETCURSEL, 0, 0), 0);
}

// The status line names what holds the sector under the pointer.
TEST_F(MapForms, ThePointerNamesTheSectorsOwner) {
  WriteCrossImage(dir_ / "cross.d64");
  TMapView& view = OpenMap(dir_ / "cross.d64");
  const struct {
    int track, sector;
    const char* says;
  } cases[] = {
      {17, 1, "Track 17, sector 1: cross-linked: \"A\" PRG, its sector 2 of 2 and \"B\" PRG, its sector 2 of 2"},
      {16, 0, "Track 16, sector 0: \"B\" PRG, its sector 1 of 2"},
      {15, 0, "Track 15, sector 0: \"C\" PRG, its sector 1 of 1, but free in the BAM"},
      {14, 5, "Track 14, sector 5: used in the BAM, but no file's"},
      {18, 0, "Track 18, sector 0: the header and BAM"},
      {18, 1, "Track 18, sector 1: the directory"},
      {35, 16, "Track 35, sector 16: free"},
  };
  for (const auto& c : cases) {
    const RECT cell = view.CellRect(static_cast<unsigned>(c.track), static_cast<unsigned>(c.sector));
    PostMessageA(view.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    Pump();
    EXPECT_EQ(TextOf(view.Status.Handle()), c.says);
  }
}

// A 1581 with a partition formatted as a sub-directory: 40 sectors to
// every one of its 80 rows, the sub-directory's header, BAM and directory
// and its file on the map with the disk's own, its other sectors free as
// its BAM says.
TEST_F(MapForms, APartitionsSubdirectoryAndItsFilesAreOnTheMap) {
  DiskBuilder disk(DiskBuilder::Kind::D81);
  disk.Name("PARTS").File(0x82, "OUT", std::vector<std::uint8_t>(300, 1), 1, 0);
  disk.Partition("GAMES", 41, 0, 120, true).File(0x82, "IN", std::vector<std::uint8_t>(10, 2), 42, 0, 41);
  disk.Write(dir_ / "parts.d81");
  TMapView& view = OpenMap(dir_ / "parts.d81");
  // Header and BAM 40/0-2 and 41/0-2, directories 40/3 and 41/3, the files' 3 sectors.
  EXPECT_EQ(Rows(view.Legend), (Lines{L"Free\t3189", L"Header and BAM\t6", L"Directory\t2", L"Files\t3",
                                     L"Used in the BAM, no file's\t0", L"Cross-linked\t0",
                                     L"A file's, free in the BAM\t0", L"Unreadable\t0"}));
  EXPECT_EQ(Rows(view.Files), (Lines{L"\"OUT\" PRG, 2 sectors", L"\"GAMES\" CBM, 120 sectors",
                                    L"GAMES/\"IN\" PRG, 1 sector"}));
  const RECT last = view.CellRect(80, 39), past = view.CellRect(80, 40), below = view.CellRect(81, 0);
  EXPECT_FALSE(IsRectEmpty(&last));
  EXPECT_TRUE(IsRectEmpty(&past));
  EXPECT_TRUE(IsRectEmpty(&below));

  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = Printed(view.Handle(), width, height);
  const struct {
    Cell cell;
    std::uint32_t colour;
  } cells[] = {{{1, 0}, kFileColour[0]}, {{1, 2}, kFree},     {{40, 0}, kBam},  {{40, 3}, kDirectory},
               {{40, 4}, kFree},         {{41, 2}, kBam},     {{41, 3}, kDirectory}, {{42, 0}, kFileColour[2]},
               {{43, 39}, kFree},        {{80, 39}, kFree}};
  for (const auto& c : cells)
    EXPECT_EQ(At(view, pixels, width, c.cell.first, c.cell.second), c.colour)
        << "track " << c.cell.first << " sector " << c.cell.second;

  const RECT inside = view.CellRect(41, 10);
  PostMessageA(view.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(inside.left + 1, inside.top + 1));
  Pump();
  EXPECT_EQ(TextOf(view.Status.Handle()), "Track 41, sector 10: free, in \"GAMES\" CBM, its sector 11 of 120");
}

// The rows as each format lays them out; a G64's sector it cannot decode
// is unreadable; an image of files, not sectors, has no map.
TEST_F(MapForms, EveryDiskFormatHasItsRowsAndATapeHasNoMap) {
  {
    DiskBuilder(DiskBuilder::Kind::D80).Name("EIGHTY").Write(dir_ / "a.d80");
    TMapView& view = OpenMap(dir_ / "a.d80");
    // The 8050's zones: 29 sectors on tracks 1-39, 27 to 53, 25 to 64, 23 to 77.
    for (const auto& [track, sectors] : {Cell{1, 29}, Cell{39, 29}, Cell{40, 27}, Cell{53, 27}, Cell{54, 25},
                                         Cell{64, 25}, Cell{65, 23}, Cell{77, 23}}) {
      const RECT lastCell = view.CellRect(static_cast<unsigned>(track), static_cast<unsigned>(sectors - 1));
      const RECT past = view.CellRect(static_cast<unsigned>(track), static_cast<unsigned>(sectors));
      EXPECT_FALSE(IsRectEmpty(&lastCell)) << "track " << track;
      EXPECT_TRUE(IsRectEmpty(&past)) << "track " << track;
    }
    const RECT below = view.CellRect(78, 0);
    EXPECT_TRUE(IsRectEmpty(&below));
    view.Close();
    Pump();
  }
  {
    // Track 17's sector 3 left out of its bit stream.
    ImageBuilder d64;
    d64.Name("GCR").BlankBam();
    std::vector<std::vector<std::uint8_t>> tracks(35);
    for (int t = 1; t <= 35; ++t) {
      gcr::Damage damage;
      if (t == 17) damage.sector = 3, damage.omit = true;
      tracks[static_cast<std::size_t>(t - 1)] =
          gcr::EncodeTrack(d64.Bytes().data() + D64Offset(t, 0), static_cast<unsigned>(t), damage);
    }
    WriteFileBytes(dir_ / "b.g64", gcr::G64File(tracks));
    TMapView& view = OpenMap(dir_ / "b.g64");
    EXPECT_EQ(view.Legend.Item(static_cast<int>(SectorUse::Unreadable)), L"Unreadable\t1");
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = Printed(view.Handle(), width, height);
    EXPECT_EQ(At(view, pixels, width, 17, 3), kUnreadable);
    EXPECT_EQ(At(view, pixels, width, 17, 4), kFree);
    view.Close();
    Pump();
  }
  WriteFileBytes(dir_ / "c.t64", TapeImage("TAPE", {{"GAME", 0x0801, {1, 2, 3}}}));
  messageBoxes.clear();
  OpenMap(dir_ / "c.t64");
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_NE(messageBoxes[0].text.find("not a disk"), std::string::npos) << messageBoxes[0].text;
  EXPECT_FALSE(Form1->MapView()->Visible());
}

// An open map follows the image on screen as Next and Back step, once the
// window is idle, and leaves the keyboard where it is; an image with no
// map leaves it empty, saying why.
TEST_F(MapForms, AnOpenMapFollowsTheImageOnScreen) {
  WriteCrossImage(dir_ / "a.d64");
  ImageBuilder().Name("SECOND").BlankBam().Entry(1, 0, 0x82, "TWO", 1).File(1, 0, 1, 0, "2").Write(dir_ / "b.d64");
  WriteFileBytes(dir_ / "c.t64", TapeImage("TAPE", {{"GAME", 0x0801, {1, 2, 3}}}));
  TMapView& view = OpenMap(dir_ / "a.d64");
  ASSERT_EQ(view.Caption(), "a.d64 - map");
  HWND list = Item(IDC_LISTBOX1);
  SetFocus(list);
  const auto step = [&](WPARAM key) {
    if (key == 'b') AltKey(list, 'b'); else Key(list, key);
    Pump();
    Sleep(50);  // the timer's message comes once the queue is empty
    Pump();
  };
  step(VK_RETURN);
  EXPECT_EQ(view.Caption(), "b.d64 - map");
  EXPECT_TRUE(view.Visible());
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(Rows(view.Files), (Lines{L"\"TWO\" PRG, 1 sector, 1 free in the BAM"}));
  EXPECT_EQ(view.SelectedFile(), 0);  // the main list's row
  EXPECT_EQ(view.Legend.Item(0), L"Free\t680");

  messageBoxes.clear();
  step(VK_RETURN);
  EXPECT_EQ(view.Caption(), "c.t64 - map");
  EXPECT_EQ(view.Files.Count(), 0);
  EXPECT_EQ(view.Legend.Item(0), L"Free\t0");
  EXPECT_NE(TextOf(view.Status.Handle()).find("not a disk"), std::string::npos) << TextOf(view.Status.Handle());
  EXPECT_EQ(messageBoxes.size(), 0u);  // a tape is no error in the main window, nor its lack of a map

  step('b');
  EXPECT_EQ(view.Caption(), "b.d64 - map");
  EXPECT_EQ(GetFocus(), list);
}

// A zipped D81's map is read from the member's bytes, and is the map of
// the same image unpacked: its kinds and counts, its files and its cells.
TEST_F(MapForms, AnArchivesMemberHasTheMapOfItsImage) {
  SK_NEEDS_WINDOW_ARCHIVES();
  CopyWindowArchives(dir_ / "partition", "partition");
  CopyWindowArchives(dir_ / "plain", "plain");
  struct Seen {
    std::string title;
    Lines legend, files;
    std::vector<std::uint32_t> cells;
  };
  const auto look = [this](const std::filesystem::path& image) {
    TMapView& view = OpenMap(image);
    Seen seen{view.Caption(), Rows(view.Legend), Rows(view.Files), {}};
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = Printed(view.Handle(), width, height);
    for (int t = 1; t <= 80; ++t)
      for (int s = 0; s < 40; ++s) seen.cells.push_back(At(view, pixels, width, t, s));
    return seen;
  };
  const Seen member = look(dir_ / "partition" / "parts.zip");
  const Seen plain = look(dir_ / "plain" / "parts.d81");
  EXPECT_EQ(member.title, "parts.zip: parts.d81 - map");
  EXPECT_EQ(plain.title, "parts.d81 - map");
  ASSERT_EQ(member.files.size(), 3u);
  EXPECT_EQ(member.files[2].substr(0, 18), L"GAMES/\"INSIDE\" PRG");
  EXPECT_EQ(member.legend, plain.legend);
  EXPECT_EQ(member.files, plain.files);
  EXPECT_EQ(member.cells, plain.cells);
}

}  // namespace

// The cells scale with the screen's resolution, and the window is on the
// screen (run at 96 and at 144 dpi).
TEST_F(Forms, TheMapsCellsScaleWithTheScreen) {
  WriteCrossImage(dir_ / "cross.d64");
  dialogAnswer = (dir_ / "cross.d64").string();
  ShowMain();
  CtrlKey(Item(IDC_LISTBOX1), 'M');
  Pump();
  ASSERT_NE(Form1->MapView(), nullptr);
  const TMapView& view = *Form1->MapView();
  const RECT first = view.CellRect(1, 0), next = view.CellRect(2, 1);
  EXPECT_EQ(next.top - first.top, win::ScaleTo(12, win::ScreenDpi()));
  EXPECT_EQ(next.left - first.left, win::ScaleTo(14, win::ScreenDpi()));
  RECT frame{}, work{};
  GetWindowRect(view.Handle(), &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
}
