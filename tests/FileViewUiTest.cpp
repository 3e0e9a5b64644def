// The file views as the program opens them from the main window: what they
// show against what the lister's --view prints, their keys, the copy and
// Save.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/Geometry.h"
#include "rtl/Unicode.h"
#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "tests/UiForms.h"
#include "tests/TestFiles.h"
#include "ui/ControlIds.h"
#include "ui/FileView.h"
#include "ui/Unit1.h"
#include "win/SaveDialog.h"

namespace {

// A file's bytes in a chain of sectors, as the drive writes them: each
// sector links to the next, the last has link track 0 and the position of
// its last byte; the entry in `slot` of the first directory sector starts it.
void PutFile(ImageBuilder& image, int slot, const std::vector<std::pair<int, int>>& chain, const std::string& bytes) {
  image.Sector(1)[slot * 32 + 3] = static_cast<std::uint8_t>(chain.front().first);
  image.Sector(1)[slot * 32 + 4] = static_cast<std::uint8_t>(chain.front().second);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::uint8_t* sector = image.Bytes().data() + D64Geometry.SectorOffset(chain[i].first, chain[i].second);
    const std::size_t from = i * 254, n = std::min<std::size_t>(254, bytes.size() - from);
    std::memcpy(sector + 2, bytes.data() + from, n);
    sector[0] = static_cast<std::uint8_t>(i + 1 < chain.size() ? chain[i + 1].first : 0);
    sector[1] = static_cast<std::uint8_t>(i + 1 < chain.size() ? chain[i + 1].second : n + 1);
  }
}

// 10 PRINT"HELLO" / 20 GOTO 10, tokenized and loaded at $0801.
const std::string HelloProgram("\x01\x08" "\x0E\x08\x0A\x00\x99\x22HELLO\x22\x00" "\x17\x08\x14\x00\x89 10\x00" "\x00\x00",
                               26);

std::string TextFile() {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "LINE " + std::to_string(100 + i) + "\r";  // 2 sectors
  return text;
}

// An image with a BASIC program, a text file over two sectors, and a DEL
// entry of the same chain as the text (which the lister shows as a hex dump).
void WriteFileImage(const std::filesystem::path& path) {
  ImageBuilder image;
  image.Name("FILES").Entry(1, 0, 0x82, "HELLO", 1).Entry(1, 1, 0x81, "TEXT", 2).Entry(1, 2, 0x80, "TEXT COPY", 2);
  PutFile(image, 0, {{17, 0}}, HelloProgram);
  PutFile(image, 1, {{17, 1}, {17, 2}}, TextFile());
  PutFile(image, 2, {{17, 1}, {17, 2}}, TextFile());
  image.Write(path);
}

// What the lister's --view prints of the n-th entry, line by line (with
// `option`, such as --ascii, before it); `status` the exit status expected.
std::vector<std::string> ListerView(int n, const std::filesystem::path& image, const std::string& option = "",
                                    int status = 0) {
  std::vector<std::string> args{"--view", std::to_string(n), image.string()};
  if (!option.empty()) args.insert(args.begin(), option);
  const ProcessOutcome run = RunProcess(SK_LISTER, args);
  EXPECT_EQ(run.status, status) << run.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.out.substr(at, end - at));
  return lines;
}

}  // namespace

HWND Forms::ShowFileImage() {
  WriteFileImage(dir_ / "files.d64");
  dialogAnswer = (dir_ / "files.d64").string();
  ShowMain();
  return Item(IDC_LISTBOX1);
}

void Forms::PressF3On(HWND list, int row) {
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
}

namespace {

// F3 and a double click open views beside the main window, which shows what
// it showed; each view holds the lines the lister's --view prints of that
// entry, as list items; Esc closes just the view it is pressed in.
TEST_F(Forms, F3ShowsTheEntrysFileAsTheListerViewsItAndEscClosesTheView) {
  HWND list = ShowFileImage();
  ASSERT_EQ(Form1->ListBox1.Count(), 3);
  // The current directory moves on after the image is shown: the view still finds it.
  std::filesystem::current_path(startDir_);
  const std::string caption = TextOf(main), label = TextOf(Item(IDC_LABEL1));

  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  const TFileView& text = *Form1->FileViews()[0];
  EXPECT_TRUE(text.Visible());
  EXPECT_EQ(GetWindow(text.Handle(), GW_OWNER), main);
  EXPECT_EQ(ViewLines(text), ListerView(2, dir_ / "files.d64"));
  EXPECT_EQ(ViewLines(text).front(), "LINE 101");
  EXPECT_EQ(ClassOf(text.ListBox1.Handle()), "ListBox");

  // A double click below the last row opens nothing; one on the first row, its view.
  SetFocus(list);
  const auto pointAt = [&](int y) {
    POINT at{20, y};
    ClientToScreen(list, &at);
    SetCursorPos(at.x, at.y);
  };
  pointAt(Form1->ListBox1.RowHeight() * 3 + 20);
  DoubleClickOn(list);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  pointAt(Form1->ListBox1.RowHeight() / 2);
  DoubleClickOn(list);  // on the first row
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  const TFileView& program = *Form1->FileViews()[1];
  EXPECT_EQ(ViewLines(program), (std::vector<std::string>{"10 PRINT\"HELLO\"", "20 GOTO 10"}));
  EXPECT_EQ(ViewLines(program), ListerView(1, dir_ / "files.d64"));
  EXPECT_TRUE(text.Visible()) << "several views at once";

  // The main window is as it was.
  EXPECT_EQ(TextOf(main), caption);
  EXPECT_EQ(TextOf(Item(IDC_LABEL1)), label);
  EXPECT_EQ(Form1->ListBox1.Count(), 3);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(main));

  HWND textWindow = text.Handle();
  Key(text.ListBox1.Handle(), VK_ESCAPE);
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(IsWindowVisible(textWindow));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  EXPECT_EQ(ViewLines(*Form1->FileViews()[0]), ListerView(1, dir_ / "files.d64"));
  EXPECT_TRUE(IsWindow(main) && messageBoxes.empty());

  // The next view opens in the closed one's window, with nothing of it left.
  SetFocus(list);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  const TFileView& again = *Form1->FileViews()[1];
  EXPECT_EQ(again.Handle(), textWindow);
  EXPECT_TRUE(again.Visible());
  EXPECT_EQ(ViewLines(again), ListerView(1, dir_ / "files.d64"));
  EXPECT_FALSE(again.ShowsHex());
  Key(again.ListBox1.Handle(), VK_ESCAPE);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 1u);

  // No row selected: the focus row, the one last selected, opens.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  EXPECT_EQ(ViewLines(*Form1->FileViews()[1]), ListerView(1, dir_ / "files.d64"));
  Key(Form1->FileViews()[1]->ListBox1.Handle(), VK_ESCAPE);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 1u);

  // The image changed since it was shown (its first entry scratched): F3
  // opens the entry on screen, not the one that is first now.
  {
    std::fstream image(dir_ / "files.d64", std::ios::in | std::ios::out | std::ios::binary);
    image.seekp(91392 + 256 + 2);
    image.put('\0');
  }
  SetFocus(list);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  EXPECT_EQ(ViewLines(*Form1->FileViews()[1]), (std::vector<std::string>{"10 PRINT\"HELLO\"", "20 GOTO 10"}));
  Key(Form1->FileViews()[1]->ListBox1.Handle(), VK_ESCAPE);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 1u);

  // The image gone since it was shown: the error box, and no view.
  std::filesystem::remove(dir_ / "files.d64");
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, "File not found.");
  EXPECT_EQ(Form1->FileViews().size(), 1u);
  EXPECT_EQ(Form1->ListBox1.Count(), 3);
}

// In a C64 view the listing's header comes first and its free line last:
// the rows between are the entries, and the views take the view's set.
TEST_F(Forms, F3InAC64ViewOpensTheEntryOfTheRowInTheViewsCharacterSet) {
  HWND list = ShowFileImage();
  Form1->ShowView(TForm1::ListView::LowerUpper);
  ASSERT_EQ(Form1->ListBox1.Count(), 5);
  for (int row : {0, 4}) {  // the header, the free line
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Key(list, VK_F3);
    ASSERT_TRUE(Pump());
    EXPECT_TRUE(Form1->FileViews().empty()) << row;
  }
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  std::vector<std::string> lower = ListerView(2, dir_ / "files.d64");
  for (std::string& line : lower)
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(ViewLines(*Form1->FileViews()[0]), lower);
  EXPECT_EQ(ViewLines(*Form1->FileViews()[0]).front(), "line 101");

  Form1->ShowView(TForm1::ListView::UpperGraphics);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  EXPECT_EQ(ViewLines(*Form1->FileViews()[1]), ListerView(1, dir_ / "files.d64"));

  // The same file in the other set draws other glyphs: the set reaches the drawing too.
  SendMessageA(list, LB_SETCURSEL, 2, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 3u);
  const auto firstRow = [](const TFileView& view) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> drawn = Printed(view.ListBox1.Handle(), width, height);
    const int rows = static_cast<int>(SendMessageA(view.ListBox1.Handle(), LB_GETITEMHEIGHT, 0, 0));
    return std::vector<std::uint32_t>(drawn.begin(), drawn.begin() + rows * width);
  };
  SetFocus(list);  // neither view's list shows its focus frame
  const std::vector<std::uint32_t> lowerRow = firstRow(*Form1->FileViews()[0]);
  const std::vector<std::uint32_t> upperRow = firstRow(*Form1->FileViews()[2]);
  EXPECT_EQ(lowerRow.size(), upperRow.size());
  EXPECT_NE(lowerRow, upperRow);
}

// H shows a text file's hex dump (the dump the lister gives of the same
// chain) and H again its text; Ctrl+C copies the lines shown, CRLF-ended.
TEST_F(Forms, HSwitchesATextFileToItsHexDumpAndCtrlCCopiesTheLinesShown) {
  HWND list = ShowFileImage();
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& view = *Form1->FileViews()[0];
  HWND lines = view.ListBox1.Handle();
  const std::vector<std::string> text = ListerView(2, dir_ / "files.d64");
  const std::vector<std::string> hex = ListerView(3, dir_ / "files.d64");
  ASSERT_NE(text, hex);
  EXPECT_TRUE(IsWindowVisible(view.HexButton.Handle()));
  EXPECT_EQ(TextOf(view.HexButton.Handle()), "&Hex dump");

  auto copied = [&] {
    CtrlKey(lines, 'C');
    return NarrowPath(ClipboardText());
  };
  auto joined = [](const std::vector<std::string>& v) {
    std::string all;
    for (const std::string& line : v) all += line + "\r\n";
    return all;
  };
  EXPECT_EQ(copied(), joined(text));

  Key(lines, 'H');
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(view.ShowsHex());
  EXPECT_EQ(ViewLines(view), hex);
  EXPECT_EQ(TextOf(view.HexButton.Handle()), "&Text");
  EXPECT_EQ(copied(), joined(hex));
  Key(lines, 'H');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(view), text);

  // A BASIC program switches too, to its load address and hex dump (the
  // machine code after a SYS line), and back to its listing.
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  Key(list, VK_F3);
  ASSERT_TRUE(Pump());
  ASSERT_EQ(Form1->FileViews().size(), 2u);
  TFileView& program = *Form1->FileViews()[1];
  EXPECT_TRUE(IsWindowVisible(program.HexButton.Handle()));
  const std::vector<std::string> listing = ViewLines(program);
  Key(program.ListBox1.Handle(), 'H');
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(program.ShowsHex());
  const std::vector<std::string> dump = ViewLines(program);
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump[0], "LOAD ADDRESS $0801");
  EXPECT_EQ(TextOf(program.HexButton.Handle()), "&Listing");
  Key(program.ListBox1.Handle(), 'H');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(program), listing);
}

struct SaveDialogCall {
  std::string suggested;
  DWORD flags;
};
std::vector<SaveDialogCall> saveDialogs;
std::string saveAnswer;  // the chosen path; empty: the user cancels
std::string saveWandersTo;  // a folder the user browses to in the dialog

BOOL WINAPI AnswerSaveDialog(OPENFILENAMEW* settings) {
  saveDialogs.push_back({NarrowPath(settings->lpstrFile), settings->Flags});
  // The platform's dialog moves the process into the folders it shows.
  if (!saveWandersTo.empty()) SetCurrentDirectoryW(WidePath(saveWandersTo).c_str());
  if (saveAnswer.empty()) return FALSE;
  lstrcpynW(settings->lpstrFile, WidePath(saveAnswer).c_str(), static_cast<int>(settings->nMaxFile));
  return TRUE;
}

// Ctrl+S and the Save button write the file's bytes, a PRG with its load
// address, under the name the dialog suggests as --extract names it, asking
// before an overwrite; the image is never written, not even when chosen.
TEST_F(Forms, SaveWritesTheFilesBytesAndNeverTheImage) {
  win::ShowSaveFileDialog = AnswerSaveDialog;
  saveDialogs.clear();
  saveWandersTo.clear();
  HWND list = ShowFileImage();
  const std::string image = BytesOfFile(dir_ / "files.d64");
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 0));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& view = *Form1->FileViews()[0];
  const std::string folder = std::filesystem::current_path().string();

  auto ctrlS = [&] { CtrlKey(view.ListBox1.Handle(), 'S'); };
  std::filesystem::create_directory(dir_ / "out");
  saveAnswer = (dir_ / "out" / "hello.prg").string();
  ctrlS();
  ASSERT_EQ(saveDialogs.size(), 1u);
  EXPECT_EQ(saveDialogs[0].suggested, "hello.prg");  // as the C64 shows the name in its lower/upper-case set
  EXPECT_TRUE(saveDialogs[0].flags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(BytesOfFile(dir_ / "out" / "hello.prg"), HelloProgram);

  // The button, over a file already there (the dialog asked).
  saveAnswer = (dir_ / "out" / "text.bin").string();
  std::ofstream(dir_ / "out" / "text.bin") << "a longer file that is there already";
  Click(view.SaveButton.Handle());
  ASSERT_TRUE(Pump());
  ASSERT_EQ(saveDialogs.size(), 2u);
  EXPECT_EQ(BytesOfFile(dir_ / "out" / "text.bin"), HelloProgram);

  // Cancelled: nothing written.
  saveAnswer.clear();
  ctrlS();
  EXPECT_EQ(saveDialogs.size(), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"), {}), 2);

  // The image itself, by another spelling of its path: refused with the error box.
  saveAnswer = (dir_ / "out" / ".." / "FILES.D64").string();
  ctrlS();
  ASSERT_EQ(messageBoxes.size(), 1u);
  EXPECT_EQ(messageBoxes[0].text, "File access denied.");
  EXPECT_EQ(messageBoxes[0].type & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(BytesOfFile(dir_ / "files.d64"), image);
  EXPECT_EQ(std::filesystem::current_path().string(), folder);
  EXPECT_EQ(Form1->FileViews().size(), 1u);
}

// ---------------------------------------------------------------- readings, drawing, place

// A text written on a PC (ASCII, LF and CR LF line ends), a PETSCII text
// with control codes and graphics, and an empty DEL entry (no chain).
std::string PcText() { return "Hello from a PC.\nIts second line: {x} [y] ~_\r\n\tand a tab\n"; }
const std::string PetsciiText("\x93\x13HOME\x11\x91\x12RVS\x92\rab\xa0\xff\r");

void WriteTextsImage(const std::filesystem::path& path) {
  ImageBuilder image;
  image.Name("TEXTS").Entry(1, 0, 0x81, "PC", 1).Entry(1, 1, 0x81, "PETSCII", 1).Entry(1, 2, 0x80, "EMPTY", 0);
  PutFile(image, 0, {{17, 0}}, PcText());
  PutFile(image, 1, {{17, 1}}, PetsciiText);
  image.Sector(1)[2 * 32 + 3] = 0;  // the DEL entry's first track: none
  image.Write(path);
}

std::wstring Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\r\n";
  return WidePath(all);
}

bool MenuChecked(const TFileView& view, UINT id) {
  return GetMenuState(GetSystemMenu(view.Handle(), FALSE), id, MF_BYCOMMAND) & MF_CHECKED;
}

// The view reads its file again in another way at a key, without the file
// being opened again: 1 (or Ctrl+1) as ASCII, 2 and 3 in the C64's sets, as
// the radio items of its window menu do too; each time its lines, copy
// included, are what the lister prints with the same choice.
TEST_F(Forms, TheViewReadsItsFileAsAsciiOrInEitherSetAtItsKeys) {
  WriteTextsImage(dir_ / "texts.d64");
  dialogAnswer = (dir_ / "texts.d64").string();
  ShowMain();
  ASSERT_NO_FATAL_FAILURE(PressF3On(Item(IDC_LISTBOX1), 0));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& view = *Form1->FileViews()[0];
  HWND lines = view.ListBox1.Handle();
  const std::filesystem::path image = dir_ / "texts.d64";
  // It opens in the main window's set, where a PC's text is graphics.
  EXPECT_EQ(view.ShownReading(), Reading::UpperGraphics);
  EXPECT_EQ(ViewLines(view), ListerView(1, image));
  EXPECT_TRUE(MenuChecked(view, IDM_FILEVIEW_UPPER));

  Key(lines, '1');
  ASSERT_TRUE(Pump());
  EXPECT_EQ(ViewLines(view), (std::vector<std::string>{"Hello from a PC.", "Its second line: {x} [y] ~_",
                                                       "        and a tab"}));
  EXPECT_EQ(ViewLines(view), ListerView(1, image, "--ascii"));
  EXPECT_TRUE(MenuChecked(view, IDM_FILEVIEW_ASCII) && !MenuChecked(view, IDM_FILEVIEW_UPPER));
  // Its rows are those of the main list's font, not the C64's cells.
  EXPECT_GT(SendMessageA(lines, LB_GETITEMHEIGHT, 0, 0), win::Scale(8));
  CtrlKey(lines, 'C');
  EXPECT_EQ(ClipboardText(), Joined(ListerView(1, image, "--ascii")));

  CtrlKey(lines, '3');
  EXPECT_EQ(view.ShownReading(), Reading::LowerUpper);
  EXPECT_EQ(ViewLines(view), ListerView(1, image, "--lower"));
  EXPECT_EQ(SendMessageA(lines, LB_GETITEMHEIGHT, 0, 0), win::Scale(8));
  SendMessageA(view.Handle(), WM_SYSCOMMAND, IDM_FILEVIEW_UPPER, 0);
  EXPECT_EQ(ViewLines(view), ListerView(1, image));
  Key(lines, '2');  // the reading shown already: nothing changes
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(MenuChecked(view, IDM_FILEVIEW_UPPER));
  EXPECT_EQ(ViewLines(view), ListerView(1, image));
  // The main window's view is as it was.
  EXPECT_EQ(Form1->ListBox1.Count(), 3);
}

// Control codes read by their names in the view's items and copy, as the
// lister writes them, graphics as their characters (those beyond U+FFFF as
// both halves of their surrogate pair); the title names the file and its
// image.
TEST_F(Forms, TheViewsItemsTitleAndCopyAreTheListersView) {
  WriteTextsImage(dir_ / "texts.d64");
  dialogAnswer = (dir_ / "texts.d64").string();
  ShowMain();
  ASSERT_NO_FATAL_FAILURE(PressF3On(Item(IDC_LISTBOX1), 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& view = *Form1->FileViews()[0];
  EXPECT_EQ(TextOf(view.Handle()), "petscii.seq - texts.d64");
  ASSERT_EQ(view.LineCount(), 2);
  EXPECT_EQ(view.LineText(0), L"{clr}{home}HOME{down}{up}{rvs on}RVS{rvs off}");
  // a, b: the spade and U+1FB72; the shifted space a blank; pi.
  EXPECT_EQ(view.LineText(1), std::wstring(L"\u2660\xD83E\xDF72 \u03C0"));
  const std::vector<std::string> lister = ListerView(2, dir_ / "texts.d64");
  EXPECT_EQ(ViewLines(view), lister);
  CtrlKey(view.ListBox1.Handle(), 'C');
  EXPECT_EQ(ClipboardText(), Joined(lister));
  EXPECT_NE(ClipboardText().find(L"\xD83E\xDF72"), std::wstring::npos);
}

// A closed view's window opens the next file as it opens any: in its text,
// not in the hex dump it was left in, and in the main window's set, not in
// the reading it was switched to.
TEST_F(Forms, AViewOpenedAgainStartsInTheFilesTextAndTheMainWindowsSet) {
  HWND list = ShowFileImage();
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  HWND window = Form1->FileViews()[0]->Handle();
  HWND lines = Form1->FileViews()[0]->ListBox1.Handle();
  Key(lines, 'H');
  Key(lines, '1');
  ASSERT_TRUE(Pump());
  EXPECT_TRUE(Form1->FileViews()[0]->ShowsHex());
  Key(lines, VK_ESCAPE);
  ASSERT_TRUE(Pump());
  ASSERT_TRUE(Form1->FileViews().empty());

  SetFocus(list);
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  const TFileView& again = *Form1->FileViews()[0];
  EXPECT_EQ(again.Handle(), window);
  EXPECT_FALSE(again.ShowsHex());
  EXPECT_EQ(again.ShownReading(), Reading::UpperGraphics);
  EXPECT_EQ(ViewLines(again), ListerView(2, dir_ / "files.d64"));
  EXPECT_EQ(TextOf(again.HexButton.Handle()), "&Hex dump");
  EXPECT_TRUE(MenuChecked(again, IDM_FILEVIEW_UPPER) && !MenuChecked(again, IDM_FILEVIEW_ASCII));
}

RECT WindowRectOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

// The view shows 40 of the C64's columns and 25 of its rows. It stands
// beside the main window, on the right where the work area has room for it
// and else on the left, a gap of 8 pixels (at 96 dpi) between them; where
// neither side has room, over the main window, cascaded: a caption's
// height down and to the right of its corner. Every further view open at
// the time steps on by as much, and each stays on the work area.
TEST_F(Forms, TheViewStandsBesideTheMainWindowOrCascadedAndOnTheScreen) {
  HWND list = ShowFileImage();
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));  // the text, more lines than the view shows
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  const int cell = win::Scale(8), margin = win::Scale(2);
  {
    const TFileView& view = *Form1->FileViews()[0];
    const RECT client = ClientRectOf(view.ListBox1.Handle());
    EXPECT_EQ(client.right, 40 * cell + 2 * margin);
    EXPECT_GE(client.bottom, 25 * cell);
    EXPECT_EQ(SendMessageA(view.ListBox1.Handle(), LB_GETITEMHEIGHT, 0, 0), cell);
    Key(view.ListBox1.Handle(), VK_ESCAPE);
    ASSERT_TRUE(Pump());
  }
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &screen));
  const RECT work = screen.rcWork;
  const int workWidth = work.right - work.left;
  const RECT mainPlace = WindowRectOf(main);
  const int mainWidth = mainPlace.right - mainPlace.left, mainHeight = mainPlace.bottom - mainPlace.top;
  const int gap = win::Scale(8), step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
  enum Side { Right, Left, Over };
  const struct {
    const char* what;
    RECT main;  // left, top, width, height
    Side side;
  } cases[] = {
      {"room on the right", {work.left, work.top + 20, mainWidth, mainHeight}, Right},
      {"room on the left only", {work.right - mainWidth, work.top + 20, mainWidth, mainHeight}, Left},
      {"no room on either side", {work.left + 30, work.top + 10, workWidth - 60, mainHeight}, Over},
      {"low on the screen, no room", {work.left + 30, work.bottom - 40, workWidth - 60, mainHeight}, Over},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowPos(main, nullptr, c.main.left, c.main.top, c.main.right, c.main.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT owner = WindowRectOf(main);
    for (int n = 0; n < 2; ++n) {
      SetFocus(list);
      ASSERT_NO_FATAL_FAILURE(PressF3On(list, 0));
      ASSERT_EQ(Form1->FileViews().size(), static_cast<std::size_t>(n + 1));
      const RECT place = WindowRectOf(Form1->FileViews()[n]->Handle());
      const int width = place.right - place.left, height = place.bottom - place.top;
      EXPECT_LE(width, workWidth);
      int left = c.side == Right  ? owner.right + gap + n * step
                 : c.side == Left ? owner.left - gap - width - n * step
                                  : owner.left + (n + 1) * step;
      int top = c.side == Over ? owner.top + (n + 1) * step : owner.top + n * step;
      left = std::clamp<int>(left, work.left, work.right - width);
      top = std::clamp<int>(top, work.top, work.bottom - height);
      EXPECT_EQ(place.left, left) << n;
      EXPECT_EQ(place.top, top) << n;
      if (c.side != Over) {
        EXPECT_TRUE(place.left >= owner.right || place.right <= owner.left) << "beside, not over";
      }
      EXPECT_TRUE(place.left >= work.left && place.right <= work.right && place.top >= work.top &&
                  place.bottom <= work.bottom);
    }
    while (!Form1->FileViews().empty()) {
      Key(Form1->FileViews().back()->ListBox1.Handle(), VK_ESCAPE);
      ASSERT_TRUE(Pump());
    }
  }
}

// A row is drawn as the C64 draws its screen: light blue on blue, the
// selected row in reverse, and no row with a focus frame over its cells,
// not even the first one as the view opens, where none is selected.
TEST_F(Forms, TheSelectedRowIsDrawnInReverseAndNoRowUnderAFocusFrame) {
  HWND list = ShowFileImage();
  ASSERT_NO_FATAL_FAILURE(PressF3On(list, 1));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& view = *Form1->FileViews()[0];
  HWND lines = view.ListBox1.Handle();
  ASSERT_EQ(GetFocus(), lines);
  const int row = win::Scale(8), margin = win::Scale(2);
  // The pixels left of the text, where only the row's paper is, of rows 0-2.
  const auto margins = [&] {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> drawn = Printed(lines, width, height);
    std::vector<std::vector<std::uint32_t>> rows(3);
    for (int r = 0; r < 3; ++r)
      for (int y = r * row; y < (r + 1) * row; ++y)
        for (int x = 0; x < margin; ++x) rows[r].push_back(drawn[static_cast<std::size_t>(y) * width + x]);
    return rows;
  };
  const auto all = [&](std::uint32_t colour) { return std::vector<std::uint32_t>(row * margin, colour); };
  constexpr std::uint32_t Blue = 0x3E31A2, LightBlue = 0x7C70DA;
  EXPECT_EQ(SendMessageA(lines, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(margins(), (std::vector<std::vector<std::uint32_t>>{all(Blue), all(Blue), all(Blue)}));
  // Down to the second row (the first press selects the first row where none is).
  for (int i = 0; i < 2 && SendMessageA(lines, LB_GETCURSEL, 0, 0) != 1; ++i) {
    Key(lines, VK_DOWN);
    ASSERT_TRUE(Pump());
  }
  ASSERT_EQ(SendMessageA(lines, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(margins(), (std::vector<std::vector<std::uint32_t>>{all(Blue), all(LightBlue), all(Blue)}));
  // The same in the ASCII reading's rows.
  Key(lines, '1');
  ASSERT_TRUE(Pump());
  int width = 0, height = 0;
  const std::vector<std::uint32_t> drawn = Printed(lines, width, height);
  const int ascii = static_cast<int>(SendMessageA(lines, LB_GETITEMHEIGHT, 0, 0));
  for (int y = 0; y < 2 * ascii; ++y)
    EXPECT_EQ(drawn[static_cast<std::size_t>(y) * width], y < ascii ? Blue : LightBlue) << y;
}

// The system's words for a failure code, as the error box shows them.
std::string SystemText(DWORD code) {
  wchar_t text[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 512, nullptr);
  std::wstring message(text, n);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  return NarrowPath(message) + ".";
}

// The Save dialog may leave the process in the folder it showed last: the
// folder Next and Back go by is the one before it. An empty file saves as
// an empty file; a target that cannot be written is reported in the
// system's own words, and the view stays as it was.
TEST_F(Forms, SaveKeepsTheFolderWritesEmptyFilesAndReportsFailuresInTheSystemsWords) {
  win::ShowSaveFileDialog = AnswerSaveDialog;
  saveDialogs.clear();
  WriteTextsImage(dir_ / "texts.d64");
  dialogAnswer = (dir_ / "texts.d64").string();
  ShowMain();
  const std::filesystem::path folder = std::filesystem::current_path();
  ASSERT_NO_FATAL_FAILURE(PressF3On(Item(IDC_LISTBOX1), 2));  // the empty DEL entry
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  TFileView& view = *Form1->FileViews()[0];
  std::filesystem::create_directory(dir_ / "out");
  std::ofstream(dir_ / "out" / "empty.del") << "what was there";
  saveWandersTo = (dir_ / "out").string();
  saveAnswer = (dir_ / "out" / "empty.del").string();
  CtrlKey(view.ListBox1.Handle(), 'S');
  ASSERT_EQ(saveDialogs.size(), 1u);
  EXPECT_EQ(saveDialogs[0].suggested, "empty.del");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "out" / "empty.del"), 0u);
  EXPECT_EQ(std::filesystem::current_path(), folder);
  EXPECT_TRUE(messageBoxes.empty());

  // A file held open by another program without sharing, a folder, a
  // folder that is not there.
  std::filesystem::create_directory(dir_ / "out" / "folder");
  HANDLE held = CreateFileW((dir_ / "out" / "held.del").wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const struct {
    const char* target;
    DWORD code;
  } failures[] = {
      {"held.del", ERROR_SHARING_VIOLATION},
      {"folder", ERROR_ACCESS_DENIED},
      {"gone\\x.del", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.target);
    messageBoxes.clear();
    saveAnswer = (dir_ / "out").string() + "\\" + f.target;
    CtrlKey(view.ListBox1.Handle(), 'S');
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, SystemText(f.code));
    EXPECT_EQ(messageBoxes[0].type & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(std::filesystem::current_path(), folder);
  }
  CloseHandle(held);
  EXPECT_TRUE(view.Visible());
  saveWandersTo.clear();
}

// An image cut short since it was shown: the view shows what is still
// there of the file and where it ends, as the lister does.
TEST_F(Forms, AnImageThatShrankSinceItWasShownGivesWhatIsLeft) {
  ImageBuilder image;
  image.Name("SHRINKS").Entry(1, 0, 0x81, "TEXT", 2);
  PutFile(image, 0, {{20, 0}, {20, 1}}, TextFile());
  image.Write(dir_ / "shrinks.d64");
  dialogAnswer = (dir_ / "shrinks.d64").string();
  ShowMain();
  // Cut inside the file's second sector.
  std::filesystem::resize_file(dir_ / "shrinks.d64", D64Geometry.SectorOffset(20, 1) + 100);
  ASSERT_NO_FATAL_FAILURE(PressF3On(Item(IDC_LISTBOX1), 0));
  ASSERT_EQ(Form1->FileViews().size(), 1u);
  const std::vector<std::string> lines = ViewLines(*Form1->FileViews()[0]);
  EXPECT_EQ(lines, ListerView(1, dir_ / "shrinks.d64", "", 1));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LINE 101");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"BROKEN: THE IMAGE ENDS IN TRACK 20", "SECTOR 1"}));
  EXPECT_TRUE(messageBoxes.empty());
}

// A text of 84 328 RETURNs, a line each: the view holds the file and its
// lines in little more than the file's bytes and their text's, and views of
// it open again and again (where once each took 34.5 MB, and after 54 of
// them there was no memory left).
TEST_F(Forms, AViewOfManyEmptyLinesHoldsLittle) {
  const std::string returns(84328, '\r');
  std::vector<std::pair<int, int>> chain;
  for (int track = 1; track <= 35 && chain.size() * 254 < returns.size(); ++track)
    for (int sector = 0; sector < D64Geometry.SectorsPerTrack(static_cast<unsigned>(track)) &&
                          chain.size() * 254 < returns.size();
         ++sector)
      if (track != 18) chain.emplace_back(track, sector);
  ImageBuilder image;
  image.Name("RETURNS").Entry(1, 0, 0x81, "RETURNS", static_cast<std::uint16_t>(chain.size()));
  PutFile(image, 0, chain, returns);
  image.Write(dir_ / "returns.d64");
  dialogAnswer = (dir_ / "returns.d64").string();
  ShowMain();
  HWND list = Item(IDC_LISTBOX1);
  PROCESS_MEMORY_COUNTERS_EX before{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before), sizeof before);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    SetFocus(list);
    ASSERT_NO_FATAL_FAILURE(PressF3On(list, 0));
    ASSERT_EQ(Form1->FileViews().size(), static_cast<std::size_t>(round + 1));
    const TFileView& view = *Form1->FileViews().back();
    EXPECT_EQ(view.LineCount(), 84328);
    EXPECT_TRUE(messageBoxes.empty());
    // The file's bytes and a line's length a line, with room to spare: 2 bytes a line and the file.
    EXPECT_LE(view.HeldBytes(), returns.size() + 2 * returns.size());
  }
  PROCESS_MEMORY_COUNTERS_EX after{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after), sizeof after);
  // The process grows by the view's lines and the list's copy of them:
  // about 3.5 MB a view here, where 40 cells a line took 34.5 MB.
  EXPECT_LT((after.PagefileUsage - before.PagefileUsage) / 6, 6u << 20);
}

// The shown image is the file of its exact name. Beside "a.d64", the image
// "a.d64." (or "b.d64 ") opens its own file in F3, found without its plain
// twin too; Save refuses to write over that image by any spelling, and a
// name the system takes for the twin writes the twin, which is no image of
// this view.
TEST_F(Forms, F3AndSaveTakeTheShownImageByItsExactName) {
  win::ShowSaveFileDialog = AnswerSaveDialog;
  saveDialogs.clear();
  const std::string text = "EXACT NAME\r";
  const struct {
    const char* name;
    const char* twin;  // the plain name beside it, or nullptr
  } rows[] = {{"a.d64.", "a.d64"}, {"b.d64 ", "b.d64"}, {"c.d64.", nullptr}};
  bool shown = false;
  for (const auto& row : rows) {
    SCOPED_TRACE('"' + std::string(row.name) + '"');
    const std::filesystem::path exact = dir_ / row.name;
    ImageBuilder image;
    image.Name("EXACT").Entry(1, 0, 0x81, "NOTE", 1);
    PutFile(image, 0, {{17, 0}}, text);
    image.Write(Exact(exact));
    if (row.twin) WriteFileImage(dir_ / row.twin);
    const std::string imageBytes = BytesOfFile(Exact(exact));

    dialogAnswer = exact.string();
    if (!shown) {
      ShowMain();
      shown = true;
    } else {
      Form1->BitBtn2Click();
      Pump();
    }
    ASSERT_EQ(Form1->ShownImagePath(), exact.string());
    const std::size_t views = Form1->FileViews().size();
    ASSERT_NO_FATAL_FAILURE(PressF3On(Item(IDC_LISTBOX1), 0));
    ASSERT_TRUE(messageBoxes.empty()) << messageBoxes[0].text;
    ASSERT_EQ(Form1->FileViews().size(), views + 1);
    TFileView& view = *Form1->FileViews().back();
    EXPECT_EQ(ViewLines(view), std::vector<std::string>{"EXACT NAME"});

    const auto ctrlS = [&] { CtrlKey(view.ListBox1.Handle(), 'S'); };
    // The image itself, named exactly: refused, nothing written.
    saveAnswer = "\\\\?\\" + exact.string();
    ctrlS();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "File access denied.");
    EXPECT_EQ(BytesOfFile(Exact(exact)), imageBytes);
    messageBoxes.clear();
    if (row.twin) {
      // The name as given to any program: the system drops the dot or the
      // space, and the file written is the twin.
      saveAnswer = exact.string();
      ctrlS();
      EXPECT_TRUE(messageBoxes.empty());
      EXPECT_EQ(BytesOfFile(dir_ / row.twin), text);
      EXPECT_EQ(BytesOfFile(Exact(exact)), imageBytes);
    }
  }
}

}  // namespace
