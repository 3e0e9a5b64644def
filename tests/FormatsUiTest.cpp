// The main window on every format the viewer reads: Next and Back through a
// folder of them, what each shows (caption, label, lines, the C64 views and
// the copy), the file views and Save, a drop, a file refused by its size,
// and a 1581 partition's listing with the views of its files.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browse/Browse.h"
#include "image/Geometry.h"
#include "rtl/Unicode.h"
#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "tests/UiForms.h"
#include "tests/TestFiles.h"
#include "ui/ControlIds.h"
#include "ui/FileView.h"
#include "ui/Unit1.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// 10 PRINT"HELLO" / 20 GOTO 10, tokenized and loaded at $0801.
const Bytes Hello = {0x01, 0x08, 0x0E, 0x08, 0x0A, 0x00, 0x99, 0x22, 'H', 'E', 'L', 'L', 'O',
                     0x22, 0x00, 0x17, 0x08, 0x14, 0x00, 0x89, ' ', '1', '0', 0x00, 0x00, 0x00};
const Lines HelloLines = {"10 PRINT\"HELLO\"", "20 GOTO 10"};

// A caption written out: '~' stands for the fill byte 0xA0, which pads a
// disk's name to 16 bytes; a tape's name is padded with spaces to 24.
std::string Caption(const std::string& written) {
  std::string caption = written;
  for (char& c : caption)
    if (c == '~') c = '\xA0';
  return caption;
}

// A 1541 disk with the program HELLO on track 17, sector 0.
Bytes D64WithHello(const std::string& name) {
  ImageBuilder image;
  image.Name(name).BlankBam().Entry(1, 0, 0x82, "HELLO", 1);
  image.Sector(1)[3] = 17, image.Sector(1)[4] = 0;
  std::uint8_t* sector = image.Bytes().data() + D64Geometry.SectorOffset(17, 0);
  sector[0] = 0, sector[1] = static_cast<std::uint8_t>(Hello.size() + 1);
  std::memcpy(sector + 2, Hello.data(), Hello.size());
  return image.Bytes();
}

Lines ListerLines(const std::vector<std::string>& args) { return CrlfLines(ListerCrlf(args)); }

// Next and Back go through a folder of every format in the one name order,
// passing over what is no image. Each image shows its disk's (or tape's)
// name and ID, its name with the format's own extension in small letters,
// its lines; the C64 views and the copy are what the lister prints of it;
// F3 on its file shows what the lister's --view does, and Save writes the
// file's bytes.
TEST_F(Forms, NextAndBackStepThroughEveryFormatAndEachShowsItself) {
  const fs::path dir = dir_ / "every kind";
  fs::create_directories(dir);
  WriteFileBytes(dir / "alpha.d64", D64WithHello("ALPHA"));
  DiskBuilder(DiskBuilder::Kind::D71).Name("BETA").File(0x82, "HELLO", Hello, 1, 0).Write(dir / "Beta.D71");
  DiskBuilder(DiskBuilder::Kind::D81).Name("CHARLIE").File(0x82, "HELLO", Hello, 1, 0).Write(dir / "charlie.d81");
  WriteFileBytes(dir / "delta.g64", gcr::G64Image(D64WithHello("DELTA")));
  WriteFileBytes(dir / "echo.T64", TapeImage("ECHO TAPE", {{"HELLO", 0x0801, Bytes(Hello.begin() + 2, Hello.end())}}));
  WriteFileBytes(dir / "foxtrot.prg", Hello);
  WriteFileBytes(dir / "golf.p00", Pc64Image("HELLO", Hello));
  std::ofstream(dir / "notes.txt") << "no image";
  WriteFileBytes(dir / "zulu.d64.bak", D64WithHello("BACKUP"));

  const char* hello = "  1  \"HELLO~~~~~~~~~~~\"  prg ";
  const struct {
    const char* file;
    const char* caption;
    const char* label;
    const char* line;
  } images[] = {
      {"alpha.d64", R"( "ALPHA~~~~~~~~~~~"  AB~2A)", "alpha.d64", hello},
      {"Beta.D71", R"( "BETA~~~~~~~~~~~~"  71~2A)", "Beta.d71", hello},
      {"charlie.d81", R"( "CHARLIE~~~~~~~~~"  81~3D)", "charlie.d81", hello},
      {"delta.g64", R"( "DELTA~~~~~~~~~~~"  AB~2A)", "delta.g64", hello},
      {"echo.T64", R"( "ECHO TAPE               ")", "echo.t64", hello},
      // A plain program file is named by its file.
      {"foxtrot.prg", R"( "FOXTROT~~~~~~~~~")", "foxtrot.prg", "  1  \"FOXTROT~~~~~~~~~\"  prg "},
      {"golf.p00", R"( "HELLO~~~~~~~~~~~")", "golf.p00", hello},
  };
  // Opened from the dialog, whose choices offer every kind.
  dialogAnswer = (dir / "charlie.d81").string();
  ShowMain();
  ASSERT_EQ(TextOf(main), Caption(images[2].caption));
  HWND list = Item(IDC_LISTBOX1);
  for (int i = 2; i > 0; --i) {
    AltKey(list, 'b');
    ASSERT_TRUE(Pump());
  }
  for (std::size_t i = 0; i < std::size(images); ++i) {
    const auto& image = images[i];
    SCOPED_TRACE(image.file);
    if (i > 0) {
      Key(list, VK_RETURN);
      ASSERT_TRUE(Pump());
    }
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
    EXPECT_EQ(TextOf(main), Caption(image.caption));
    EXPECT_EQ(TextOf(Item(IDC_LABEL1)), Centred(image.label));
    ASSERT_EQ(Form1->ListBox1.Count(), 1);
    EXPECT_EQ(Form1->ListBox1.Item(0), Decoded(Caption(image.line), 1250));
    const std::string path = (dir / image.file).string();

    SetClipboard(L"the user's");
    CtrlKey(list, 'C');
    EXPECT_EQ(NarrowPath(ClipboardText()), ListerCrlf({"--utf8", path}));
    for (const auto& [key, args] : {std::pair<WPARAM, Lines>{'2', {"--c64"}}, {'3', {"--c64", "--lower"}}}) {
      CtrlKey(list, key);
      CtrlKey(list, 'C');
      Lines command = args;
      command.push_back(path);
      EXPECT_EQ(NarrowPath(ClipboardText()), ListerCrlf(command)) << key;
    }
    CtrlKey(list, '1');

    ASSERT_NO_FATAL_FAILURE(PressF3On(list, 0));
    ASSERT_FALSE(Form1->FileViews().empty());
    TFileView& view = *Form1->FileViews().back();
    EXPECT_EQ(ViewLines(view), HelloLines);
    EXPECT_EQ(ViewLines(view), ListerLines({"--view", "1", path}));
    const fs::path saved = dir_ / ("saved " + std::to_string(i) + ".prg");
    view.SaveAs(saved.string());
    EXPECT_EQ(BytesOfFile(saved), std::string(Hello.begin(), Hello.end()));
    Key(view.ListBox1.Handle(), VK_ESCAPE);
    ASSERT_TRUE(Pump());
  }
  Key(list, VK_RETURN);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, LastImageNotice);
  for (std::size_t i = std::size(images) - 1; i-- > 0;) {
    AltKey(list, 'b');
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), Caption(images[i].caption)) << images[i].file;
  }
}

// A file that cannot be of its format by its size is refused with the
// error that says what was expected; what was shown stays, and Next and
// Back go on past it.
TEST_F(Forms, AFileRefusedByItsSizeSaysWhyAndNextGoesOn) {
  WriteFileBytes(dir_ / "a.d64", D64WithHello("FIRST"));
  WriteFileBytes(dir_ / "b.d81", Bytes(1000, 0));
  DiskBuilder(DiskBuilder::Kind::D71).Name("THIRD").Write(dir_ / "c.d71");
  dialogAnswer = (dir_ / "a.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  const std::string first = Caption(R"( "FIRST~~~~~~~~~~~"  AB~2A)"), third = Caption(R"( "THIRD~~~~~~~~~~~"  71~2A)");
  const struct {
    bool next;
    const std::string& shows;
    bool refused;
  } steps[] = {{true, first, true}, {true, third, false}, {false, third, true}, {false, first, false}};
  for (const auto& step : steps) {
    messageBoxes.clear();
    if (step.next) {
      Key(list, VK_RETURN);
    } else {
      AltKey(list, 'b');
    }
    ASSERT_TRUE(Pump());
    EXPECT_EQ(TextOf(main), step.shows);
    if (step.refused) {
      ASSERT_EQ(messageBoxes.size(), 1u);
      EXPECT_EQ(messageBoxes[0].text, "not a D81 image: 1 000 bytes, expected 819 200 or 822 400.");
      EXPECT_EQ(messageBoxes[0].type, static_cast<UINT>(MB_ICONSTOP | MB_OK));
    } else {
      EXPECT_TRUE(messageBoxes.empty());
    }
  }
}

// A dropped image of any kind opens as if chosen, its folder the one Next
// goes on in; a file of no image's kind gives the notice that names them.
TEST_F(Forms, ADroppedImageOfAnyKindOpens) {
  WriteFileBytes(dir_ / "a.d64", D64WithHello("FIRST"));
  const fs::path drops = dir_ / "drops";
  fs::create_directories(drops);
  DiskBuilder(DiskBuilder::Kind::D81).Name("DROPPED").Write(drops / "m.D81");
  WriteFileBytes(drops / "z.t64", TapeImage("LAST TAPE", {{"HELLO", 0x0801, {0x60}}}));
  std::ofstream(drops / "readme.txt") << "no image";
  dialogAnswer = (dir_ / "a.d64").string();
  ShowMain();

  PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({drops / "readme.txt"})), 0);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, NotAnImageNotice);
  EXPECT_EQ(TextOf(main), Caption(R"( "FIRST~~~~~~~~~~~"  AB~2A)"));

  messageBoxes.clear();
  PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({drops / "m.D81"})), 0);
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_EQ(TextOf(main), Caption(R"( "DROPPED~~~~~~~~~"  81~3D)"));
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), Centred("m.d81"));
  Key(Item(IDC_LISTBOX1), VK_RETURN);
  ASSERT_TRUE(Pump());
  EXPECT_EQ(TextOf(main), Caption(R"( "LAST TAPE               ")"));
}

// F3 on a 1581 partition that is a sub-directory opens the view of its
// listing, as the lister's --view prints it; there F3 or a double click on
// an entry opens that file's view (--view PARTITION/N), and on the header
// or the free blocks line nothing. A directory is no file: its view has no
// Save. A partition that is no sub-directory shows its bytes.
TEST_F(Forms, F3OnAPartitionListsItAndItsEntriesOpenTheirViews) {
  DiskBuilder d81(DiskBuilder::Kind::D81);
  d81.Name("PARTS").File(0x82, "LOADER", PatternBytes(300, 1), 1, 0);
  d81.Partition("GAMES", 10, 0, 120, true);
  d81.File(0x82, "HELLO", Hello, 11, 0, 10);
  d81.File(0x81, "NOTES", PatternBytes(400, 2), 12, 0, 10);
  d81.Partition("RAW", 20, 0, 10, false);
  const fs::path image = dir_ / "parts.d81";
  d81.Write(image);
  dialogAnswer = image.string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  ASSERT_EQ(Form1->ListBox1.Count(), 3);
  EXPECT_EQ(Form1->ListBox1.Item(1), Decoded(Caption("120  \"GAMES~~~~~~~~~~~\"  cbm "), 1250));

  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& games = *Form1->FileViews()[0];
  const Lines listing = ViewLines(games);
  EXPECT_EQ(listing, ListerLines({"--view", "2", image.string()}));
  ASSERT_EQ(listing.size(), 4u);
  EXPECT_EQ(listing[1].substr(0, 12), "1    \"HELLO\"");
  EXPECT_EQ((TextOf(games.Handle())), "games/ - parts.d81");
  EXPECT_FALSE(IsWindowVisible(games.SaveButton.Handle()));

  HWND rows = games.ListBox1.Handle();
  const struct {
    int row;
    bool doubleClick;
    const char* opens;  // the --view argument, or nullptr
  } cases[] = {{1, false, "GAMES/1"}, {2, true, "GAMES/2"}, {0, false, nullptr}, {3, false, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::size_t before = Form1->FileViews().size();
    SendMessageW(rows, LB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
    if (c.doubleClick) {
      RECT row{};
      SendMessageW(rows, LB_GETITEMRECT, static_cast<WPARAM>(c.row), reinterpret_cast<LPARAM>(&row));
      const POINT inRow{row.left + 10, (row.top + row.bottom) / 2};
      POINT at = inRow;
      ClientToScreen(rows, &at);
      SetCursorPos(at.x, at.y);
      const LPARAM place = MAKELPARAM(inRow.x, inRow.y);
      PostMessageA(rows, WM_LBUTTONDOWN, MK_LBUTTON, place);
      PostMessageA(rows, WM_LBUTTONUP, 0, place);
      PostMessageA(rows, WM_LBUTTONDBLCLK, MK_LBUTTON, place);
      PostMessageA(rows, WM_LBUTTONUP, 0, place);
    } else {
      Key(rows, VK_F3);
    }
    ASSERT_TRUE(Pump());
    EXPECT_TRUE(messageBoxes.empty());
    if (!c.opens) {
      EXPECT_EQ(Form1->FileViews().size(), before);
      continue;
    }
    ASSERT_EQ(Form1->FileViews().size(), before + 1);
    const TFileView& file = *Form1->FileViews().back();
    EXPECT_EQ(ViewLines(file), ListerLines({"--view", c.opens, image.string()}));
    EXPECT_TRUE(IsWindowVisible(file.SaveButton.Handle()));
  }
  EXPECT_EQ(ViewLines(*Form1->FileViews()[1]), HelloLines);
  EXPECT_EQ((TextOf(Form1->FileViews()[1]->Handle())), "games/hello.prg - parts.d81");

  // The main window has moved on meanwhile: the views read the image they are of.
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 2));
  EXPECT_EQ(ViewLines(*Form1->FileViews().back()), ListerLines({"--view", "3", image.string()}));
}

}  // namespace
