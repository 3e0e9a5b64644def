// The main window's find line and its Find all window, driven by the
// messages of keys and clicks: Ctrl+F, Enter and Shift+Enter through the
// folder, the notice at its end, Esc stopping a search that runs beside
// the window, and Find all's rows and what they show.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "image/DisplayText.h"
#include "rtl/Unicode.h"
#include "tests/UiForms.h"
#include "tests/WindowArchives.h"
#include "ui/ControlIds.h"
#include "ui/FindAll.h"
#include "ui/Unit1.h"

namespace {

namespace fs = std::filesystem;

class Find : public Forms {
 protected:
  // a.d64 to e.d64: b and d hold TOOLS (d as its third file), the others
  // none; a is opened.
  void OpenFolderOfFive() {
    ImageBuilder().Name("FIRST").Entry(1, 0, 0x82, "ONE", 1).Write(dir_ / "a.d64");
    ImageBuilder().Name("SECOND").Entry(1, 0, 0x82, "TOOLS", 2).Write(dir_ / "b.d64");
    ImageBuilder().Name("THIRD").Entry(1, 0, 0x82, "THREE", 3).Write(dir_ / "c.d64");
    ImageBuilder()
        .Name("LAST")
        .Entry(1, 0, 0x82, "GAME", 1)
        .Entry(1, 1, 0x81, "NOTES", 1)
        .Entry(1, 2, 0x82, "TOOLS", 4)
        .Write(dir_ / "d.d64");
    ImageBuilder().Name("AFTER").Entry(1, 0, 0x82, "FIVE", 5).Write(dir_ / "e.d64");
    dialogAnswer = (dir_ / "a.d64").string();
    ShowMain();
    ASSERT_EQ(TextOf(main), CaptionOf("FIRST", DefaultId)) << (messageBoxes.empty() ? "" : messageBoxes[0].text);
  }

  // Runs messages until the search beside the window has ended.
  void PumpUntilSearched() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Pump() && Form1->Searching() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(Form1->Searching()) << "the search has not ended";
    Pump();
  }

  void Type(const std::string& pattern) {
    SetWindowTextW(Item(IDC_FIND_EDIT), WidePath(pattern).c_str());
  }
  // Enter, or Shift+Enter, in the find line.
  void Enter(bool shift = false) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    Key(Item(IDC_FIND_EDIT), VK_RETURN);
    Pump();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    PumpUntilSearched();
  }

  std::string Disk() const { return TextOf(main).substr(2, TextOf(main).find('\xA0') - 2); }
  int SelectedRow() const {
    return static_cast<int>(SendMessageW(GetDlgItem(main, IDC_LISTBOX1), LB_GETCURSEL, 0, 0));
  }
  std::string Status() const { return NarrowPath(WideTextOf(Item(IDC_FIND_STATUS))); }
  static std::wstring WideTextOf(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
  }
};

bool Shows(HWND control) { return IsWindowVisible(control) != FALSE; }

// Ctrl+F, from any control, opens the find line under a shorter list with
// the focus in its box; Esc there closes it and gives the whole height back
// to the list. Until Ctrl+F the line takes no place in the tab order.
TEST_F(Find, CtrlFOpensTheFindLineAndEscClosesIt) {
  OpenFolderOfFive();
  const int ids[] = {IDC_FIND_LABEL, IDC_FIND_EDIT, IDC_FIND_ALL, IDC_FIND_STATUS};
  for (int id : ids) EXPECT_FALSE(Shows(Item(id))) << id;
  for (int from : {IDC_LISTBOX1, IDC_BITBTN3}) {
    SCOPED_TRACE(from);
    SetFocus(Item(from));
    CtrlKey(Item(from), 'F');
    for (int id : ids) EXPECT_TRUE(Shows(Item(id))) << id;
    EXPECT_EQ(GetFocus(), Item(IDC_FIND_EDIT));
    EXPECT_EQ(TextOf(Item(IDC_FIND_LABEL)), "Find:");
    EXPECT_EQ(TextOf(Item(IDC_FIND_ALL)), "Find &all");
    EXPECT_EQ(PlaceOf(Item(IDC_LISTBOX1)).bottom, 213);
    for (int id : {IDC_FIND_EDIT, IDC_FIND_ALL, IDC_FIND_STATUS}) {
      const RECT place = PlaceOf(Item(id));
      EXPECT_GE(place.top, 213) << id;
      EXPECT_LE(place.bottom, 272) << id << ": clear of the label";
      EXPECT_LE(place.right, 273) << id;
    }
    Key(Item(IDC_FIND_EDIT), VK_ESCAPE);
    ASSERT_TRUE(Pump()) << "Esc in the find line closes the line, not the window";
    for (int id : ids) EXPECT_FALSE(Shows(Item(id))) << id;
    EXPECT_EQ(PlaceOf(Item(IDC_LISTBOX1)).bottom, 257);
    EXPECT_EQ(GetFocus(), Item(IDC_LISTBOX1));
  }
  // Typed text stays for the next Ctrl+F, selected.
  CtrlKey(main, 'F');
  Type("tools");
  Key(Item(IDC_FIND_EDIT), VK_ESCAPE);
  Pump();
  CtrlKey(main, 'F');
  DWORD from = 0, to = 0;
  SendMessageW(Item(IDC_FIND_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(TextOf(Item(IDC_FIND_EDIT)), "tools");
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 5u);
  EXPECT_TRUE(messageBoxes.empty());
}

// Enter shows the next image with a matching file, that file selected;
// Shift+Enter the one before; past the last (the first) a notice says so
// and the image stays. Next and Back go on from the image found. Enter on
// the list is still Next, F3 the selected file's view. A pattern the
// parser refuses is told, and nothing is searched.
TEST_F(Find, EnterAndShiftEnterShowTheImagesWithAMatch) {
  OpenFolderOfFive();
  CtrlKey(main, 'F');
  Type("tool?");
  struct Step {
    bool back;
    const char* disk;     // shown afterwards
    int row;              // the row selected
    const char* notice;   // or nullptr
  };
  const Step steps[] = {
      {false, "SECOND", 0, nullptr},
      {false, "LAST", 2, nullptr},
      {false, "LAST", 2, "No image after this one has a file that matches."},
      {true, "SECOND", 0, nullptr},
      {true, "SECOND", 0, "No image before this one has a file that matches."},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.disk);
    messageBoxes.clear();
    Enter(s.back);
    EXPECT_EQ(Disk(), s.disk);
    EXPECT_EQ(SelectedRow(), s.row);
    EXPECT_EQ(GetFocus(), Item(IDC_FIND_EDIT)) << "the next Enter goes on";
    if (s.notice) {
      ASSERT_EQ(messageBoxes.size(), 1u);
      EXPECT_EQ(messageBoxes[0].text, s.notice);
      EXPECT_EQ(messageBoxes[0].caption, "Information");
      EXPECT_EQ(Status(), "No more files match; 1 of 1 images searched");
    } else {
      EXPECT_TRUE(messageBoxes.empty());
      EXPECT_EQ(Status().rfind("Found in ", 0), 0u) << Status();
    }
  }
  Key(Item(IDC_LISTBOX1), VK_RETURN);
  Pump();
  EXPECT_EQ(Disk(), "THIRD");

  messageBoxes.clear();
  Type("{");
  Enter();
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_NE(messageBoxes[0].text.find('{'), std::string::npos) << messageBoxes[0].text;
  EXPECT_EQ(Disk(), "THIRD");
}

// A search over a large folder runs beside the window: the window takes
// its keys meanwhile, and Esc stops the search (it does not close the
// window), which says how far it got; so does a step of the user's own.
TEST_F(Find, EscStopsALongSearch) {
  ImageBuilder().Name("FIRST").Entry(1, 0, 0x82, "ONE", 1).Write(dir_ / "a.d64");
  const fs::path one = dir_ / "a.d64";
  for (int i = 0; i < 3000; ++i) fs::create_hard_link(one, dir_ / ("b" + std::to_string(10000 + i) + ".d64"));
  dialogAnswer = one.string();
  ShowMain();
  CtrlKey(main, 'F');
  Type("nowhere");
  Key(Item(IDC_FIND_EDIT), VK_RETURN);
  Key(Item(IDC_FIND_EDIT), VK_ESCAPE);
  ASSERT_TRUE(Pump()) << "the window stays";
  EXPECT_FALSE(Form1->Searching());
  const std::string status = Status();
  EXPECT_EQ(status.rfind("Stopped: ", 0), 0u) << status;
  EXPECT_NE(status.find(" of 3 000 images searched"), std::string::npos) << status;
  EXPECT_EQ(status.find("3 000 of"), std::string::npos) << status;
  EXPECT_TRUE(messageBoxes.empty());
  EXPECT_TRUE(Shows(Item(IDC_FIND_EDIT))) << "the first Esc stops, the second closes";

  // A step of the user's own (Next, on the list) ends the search too: its
  // find would take the window away from where the user went.
  Key(Item(IDC_FIND_EDIT), VK_RETURN);
  Key(Item(IDC_LISTBOX1), VK_RETURN);
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(Form1->Searching());
  EXPECT_EQ(fs::path(Form1->ShownImagePath()).filename(), "b10000.d64");
  EXPECT_EQ(Status().rfind("Stopped: ", 0), 0u) << Status();
  EXPECT_TRUE(messageBoxes.empty());
  SetFocus(Item(IDC_FIND_EDIT));
  Key(Item(IDC_FIND_EDIT), VK_ESCAPE);
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(Shows(Item(IDC_FIND_EDIT)));
}

// Enter goes through an archive's members in their place, as Next does,
// and past the archives that cannot be read.
TEST_F(Find, EnterGoesThroughTheMembersOfArchives) {
  SK_NEEDS_WINDOW_ARCHIVES();
  CopyWindowArchives(dir_ / "packs");
  dialogAnswer = (dir_ / "packs" / "a.d64").string();
  ShowMain();
  CtrlKey(main, 'F');
  Type("hel*");
  std::vector<std::string> shown;
  for (int i = 0; i < 8; ++i) {
    Enter();
    shown.push_back(Disk() + " " + Form1->ShownMember());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"ONE One.D81", "THREE sub/three.d71", "TWO two.d64", "GAMMA c.d64",
                                             "DELTA d.d64", "GOOD good.d64", "LAST ", "LAST "}));
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, "No image after this one has a file that matches.");
  EXPECT_EQ(Status(), "No more files match; no image lies that way");
}

// Find all lists every matching file of the folder, into its archives, in
// Next's order, in a window of its own beside the main one; Enter or a
// double click on a row shows its image with the file selected.
TEST_F(Find, FindAllListsEveryFileAndShowsTheOneChosen) {
  SK_NEEDS_WINDOW_ARCHIVES();
  CopyWindowArchives(dir_ / "packs");
  ImageBuilder()
      .Name("FIRST")
      .Entry(1, 0, 0x82, "HELLO", 1)
      .Entry(1, 1, 0x81, "HELLO DOC", 2)
      .Write(dir_ / "packs" / "a.d64");  // over ALPHA: two files match
  dialogAnswer = (dir_ / "packs" / "c.d64.gz").string();
  ShowMain();
  CtrlKey(main, 'F');
  Type("hello*");
  AltKey(Item(IDC_FIND_EDIT), 'a');
  Pump();
  PumpUntilSearched();
  TFindAll* all = Form1->FindAllWindow();
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->Visible());
  EXPECT_EQ(NarrowPath(WideTextOf(all->Handle())), "Find all: hello*");
  RECT mainFrame, allFrame;
  GetWindowRect(main, &mainFrame);
  GetWindowRect(all->Handle(), &allFrame);
  EXPECT_TRUE(allFrame.left >= mainFrame.right || allFrame.right <= mainFrame.left) << "beside the main window";
  std::vector<std::string> rows;
  for (int i = 0; i < all->List.Count(); ++i) rows.push_back(NarrowPath(all->List.Item(i)));
  const std::vector<std::string> expected = {
      "a.d64:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "a.d64:  2  \"HELLO DOC\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  seq ",
      "b pack.zip: One.D81:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "b pack.zip: sub/three.d71:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "b pack.zip: two.d64:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "c.d64.gz: c.d64:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "d.d6z: d.d64:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "f.zip: good.d64:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
      "g.d64:  1  \"HELLO\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  prg ",
  };
  std::vector<std::string> wanted;
  for (const std::string& row : expected) wanted.push_back(Cp1250ToUtf8(row));
  EXPECT_EQ(rows, wanted);
  EXPECT_EQ(NarrowPath(WideTextOf(all->Status.Handle())), "9 files in 8 images; 7 of 7 images searched");
  EXPECT_EQ(Disk(), "GAMMA") << "the main window stays on its image";

  // Enter on a row, and a double click on another.
  HWND list = all->List.Handle();
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  Key(list, VK_RETURN);
  ASSERT_TRUE(Pump());
  EXPECT_EQ(Disk(), "FIRST");
  EXPECT_EQ(SelectedRow(), 1);
  RECT row{};
  SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM(row.left + 4, row.top + 2);
  PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(list, WM_LBUTTONUP, 0, at);
  PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageA(list, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(Pump());
  EXPECT_EQ(Disk(), "THREE");
  EXPECT_EQ(Form1->ShownMember(), "sub/three.d71");
  EXPECT_EQ(SelectedRow(), 0);
  // Next goes on from there, through the archive.
  Form1->BitBtn1Click();
  EXPECT_EQ(Disk(), "TWO");
  EXPECT_TRUE(messageBoxes.empty());

  // Esc closes the window once no search runs.
  Key(list, VK_ESCAPE);
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(all->Visible());
  EXPECT_TRUE(IsWindow(main));
}

}  // namespace
