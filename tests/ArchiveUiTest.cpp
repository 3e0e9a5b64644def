// The main window on images inside archives, made by Debian's zip and gzip
// at build time (make-window-archives.py): Next and Back through a folder of
// archives, each member's label, listing, C64 views, copy, file views and
// Save as those of the same image unpacked; broken archives and members;
// Open and a drop of an archive; a 1581 partition inside a zipped D81.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browse/Browse.h"
#include "rtl/Unicode.h"
#include "tests/Process.h"
#include "tests/UiForms.h"
#include "tests/WindowArchives.h"
#include "tests/TestFiles.h"
#include "ui/ControlIds.h"
#include "ui/FileView.h"
#include "ui/Unit1.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The program on every disk of the fixtures: 10 PRINT"HELLO" / 20 GOTO 10 at $0801.
const std::string Hello("\x01\x08\x0E\x08\x0A\x00\x99\"HELLO\"\x00\x17\x08\x14\x00\x89 10\x00\x00\x00", 26);
const Lines HelloLines = {"10 PRINT\"HELLO\"", "20 GOTO 10"};

// The caption of a disk of the fixtures: cc1541 writes a space between the
// disk ID and the DOS type.
std::string Caption(const std::string& name, const std::string& id) {
  return " \"" + name + std::string(16 - name.size(), '\xA0') + "\"  " + id.substr(0, 2) + ' ' + id.substr(2);
}

class ArchiveForms : public Forms {
 protected:
  void SetUp() override {
    Forms::SetUp();
    if (!HasFixtures()) return;
    CopyWindowArchives(dir_ / "packs");
    CopyWindowArchives(dir_ / "plain", "plain");
  }
  static bool HasFixtures() {
    return !fs::exists(WindowArchives() / "missing.txt") && fs::exists(WindowArchives() / "packs" / "g.d64");
  }
  void Step(bool next) {
    messageBoxes.clear();
    if (next) {
      Key(Item(IDC_LISTBOX1), VK_RETURN);
    } else {
      AltKey(Item(IDC_LISTBOX1), 'b');
    }
    ASSERT_TRUE(Pump());
  }
};

// Next and Back step through the members of each archive in their place;
// a member shows what its image unpacked shows (the lines, the C64 views,
// the copy), its label names the archive and the member, F3 on its file
// shows that file's view and Save writes its bytes. A broken archive or
// member, or a member refused by its size, shows an error naming the
// archive (and the member), and Next and Back go on past it.
TEST_F(ArchiveForms, NextAndBackStepThroughTheMembersAsThroughImages) {
  SK_NEEDS_WINDOW_ARCHIVES();
  dialogAnswer = (dir_ / "packs" / "a.d64").string();
  ShowMain();
  ASSERT_EQ(TextOf(main), Caption("ALPHA", "AA2A"));
  HWND list = Item(IDC_LISTBOX1);
  const struct {
    bool next;
    const char* name;  // the disk shown (after a failure, the one before)
    const char* id;
    const char* label;
    const char* member;  // of b pack.zip, whose images unpacked are in plain/, when one shows
    const char* error;  // in the error box, or nullptr
  } steps[] = {
      {true, "ONE", "113D", "b pack.zip: One.d81", "One.D81", nullptr},
      {true, "THREE", "332A", "b pack.zip: sub/three.d71", "sub/three.d71", nullptr},
      {true, "TWO", "222A", "b pack.zip: two.d64", "two.d64", nullptr},
      {true, "GAMMA", "CC2A", "c.d64.gz: c.d64", nullptr, nullptr},
      {true, "DELTA", "DD2A", "d.d6z: d.d64", nullptr, nullptr},
      {true, "DELTA", "DD2A", "d.d6z: d.d64", nullptr, "e.zip: not a zip archive (no end of central directory record)"},
      {true, "DELTA", "DD2A", "d.d6z: d.d64", nullptr,
       "f.zip: bad.prg: wrong CRC-32 (the archive states 9A339CFA, the data gives 65CC6305)"},
      {true, "GOOD", "OK2A", "f.zip: good.d64", nullptr, nullptr},
      {true, "GOOD", "OK2A", "f.zip: good.d64", nullptr,
       "f.zip: short.d81: not a D81 image: 1 000 bytes, expected 819 200 or 822 400."},
      {true, "LAST", "GG2A", "g.d64", nullptr, nullptr},
      {false, "LAST", "GG2A", "g.d64", nullptr,
       "f.zip: short.d81: not a D81 image: 1 000 bytes, expected 819 200 or 822 400."},
      {false, "GOOD", "OK2A", "f.zip: good.d64", nullptr, nullptr},
      {false, "GOOD", "OK2A", "f.zip: good.d64", nullptr,
       "f.zip: bad.prg: wrong CRC-32 (the archive states 9A339CFA, the data gives 65CC6305)"},
      {false, "GOOD", "OK2A", "f.zip: good.d64", nullptr, "e.zip: not a zip archive (no end of central directory record)"},
      {false, "DELTA", "DD2A", "d.d6z: d.d64", nullptr, nullptr},
      {false, "GAMMA", "CC2A", "c.d64.gz: c.d64", nullptr, nullptr},
      {false, "TWO", "222A", "b pack.zip: two.d64", nullptr, nullptr},
  };
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(n++);
    ASSERT_NO_FATAL_FAILURE(Step(s.next));
    EXPECT_EQ(TextOf(main), Caption(s.name, s.id));
    EXPECT_EQ(TextOf(Item(IDC_LABEL1)), Centred(s.label));
    if (s.error) {
      ASSERT_EQ(messageBoxes.size(), 1u);
      EXPECT_EQ(messageBoxes[0].text, s.error);
      EXPECT_EQ(messageBoxes[0].type, static_cast<UINT>(MB_ICONSTOP | MB_OK));
      continue;
    }
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
    if (!s.member) continue;
    // As the image unpacked shows.
    const std::string plain = (dir_ / "plain" / fs::path(s.member).filename()).string();
    SetClipboard(L"the user's");
    CtrlKey(list, 'C');
    EXPECT_EQ(NarrowPath(ClipboardText()), ListerCrlf({"--utf8", plain}));
    CtrlKey(list, '2');
    CtrlKey(list, 'C');
    EXPECT_EQ(NarrowPath(ClipboardText()), ListerCrlf({"--c64", plain}));
    CtrlKey(list, '1');
    ASSERT_NO_FATAL_FAILURE(PressF3On(list, 0));
    ASSERT_FALSE(Form1->FileViews().empty());
    TFileView& view = *Form1->FileViews().back();
    EXPECT_EQ(ViewLines(view), HelloLines);
    // The title names the member as the archive does.
    EXPECT_EQ(TextOf(view.Handle()), std::string("hello.prg - b pack.zip: ") + s.member);
    const fs::path saved = dir_ / ("saved " + std::to_string(n) + ".prg");
    view.SaveAs(saved.string());
    EXPECT_EQ(BytesOfFile(saved), Hello);
    // Save never writes over the archive the image is in.
    EXPECT_THROW(view.SaveAs((dir_ / "packs" / "b pack.zip").string()), EInOutError);
    Key(view.ListBox1.Handle(), VK_ESCAPE);
    ASSERT_TRUE(Pump());
  }
}

// Open and a drop take an archive: its first image member shows, and Next
// goes on through its members and its folder.
TEST_F(ArchiveForms, OpenAndADropTakeAnArchive) {
  SK_NEEDS_WINDOW_ARCHIVES();
  dialogAnswer = (dir_ / "packs" / "b pack.zip").string();
  ShowMain();
  EXPECT_EQ(TextOf(main), Caption("ONE", "113D"));
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), Centred("b pack.zip: One.d81"));
  PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(DroppedFiles({dir_ / "packs" / "d.d6z"})), 0);
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_EQ(TextOf(main), Caption("DELTA", "DD2A"));
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), Centred("d.d6z: d.d64"));
  ASSERT_NO_FATAL_FAILURE(Step(false));
  EXPECT_EQ(TextOf(main), Caption("GAMMA", "CC2A"));
  ASSERT_NO_FATAL_FAILURE(Step(false));
  EXPECT_EQ(TextOf(main), Caption("TWO", "222A"));
}

// F3 on a partition of a zipped D81 lists it, and F3 there on its entry
// opens that file's view, read from the member as the lister reads them
// from the D81 unpacked.
TEST_F(ArchiveForms, APartitionOfAZippedD81ListsItsFiles) {
  SK_NEEDS_WINDOW_ARCHIVES();
  CopyWindowArchives(dir_ / "partition", "partition");
  dialogAnswer = (dir_ / "partition" / "parts.zip").string();
  ShowMain();
  ASSERT_EQ(TextOf(main), Caption("PARTS", "PP3D"));
  const std::string plain = (dir_ / "plain" / "parts.d81").string();
  HWND list = Item(IDC_LISTBOX1);
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& games = *Form1->FileViews()[0];
  EXPECT_EQ(ViewLines(games), CrlfLines(ListerCrlf({"--view", "2", plain})));
  EXPECT_EQ(TextOf(games.Handle()), "games/ - parts.zip: parts.d81");
  SendMessageW(games.ListBox1.Handle(), LB_SETCURSEL, 1, 0);
  Key(games.ListBox1.Handle(), VK_F3);
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(messageBoxes.empty());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  EXPECT_EQ(ViewLines(*Form1->FileViews()[1]), CrlfLines(ListerCrlf({"--view", "GAMES/1", plain})));
  EXPECT_EQ(ViewLines(*Form1->FileViews()[1]), HelloLines);
  EXPECT_EQ(TextOf(Form1->FileViews()[1]->Handle()), "games/inside.prg - parts.zip: parts.d81");
}

}  // namespace
