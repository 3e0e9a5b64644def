// The lister's --extract and --view, run as a user runs them: files taken
// out of images that cc1541 wrote, byte for byte; the names they get; files
// never overwritten, never written outside the folder named; broken files
// written as far as they were read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image/DiskFile.h"
#include "image/FileView.h"
#include "image/Geometry.h"
#include "image/ShowImage.h"
#include "rtl/FileIO.h"
#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "tests/TestFiles.h"
#include "tools/OutFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

ProcessOutcome List(const std::vector<std::string>& args) { return RunProcess(SK_LISTER, args); }

fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return {s.begin(), s.end()};
}

// A path of the work folder as the test's file calls take it: on Windows
// in the \\?\ form, so that no name is a device ("CONIN$.d64" is one to
// Win32), none loses a trailing dot or space and no length is too long.
fs::path Within(const fs::path& path) {
#ifdef _WIN32
  std::wstring full = (fs::current_path() / path).lexically_normal().make_preferred().wstring();
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return L"\\\\?\\" + full;
#else
  return path;
#endif
}

#ifdef _WIN32
// The C runtime's folder listing stops at MAX_PATH: the wide calls go on.
template <class Each>
void ForEachIn(const std::wstring& folder, Each each) {
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") each(name, found.dwFileAttributes);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

void AddFiles(const std::wstring& folder, const std::string& prefix, std::map<std::string, std::string>& files) {
  ForEachIn(folder, [&](const std::wstring& name, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return;  // links are no files of the tree
    const std::string path = prefix + Utf8(fs::path(name));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      AddFiles(folder + L"\\" + name, path + "/", files);
    else
      files[path] = BytesOfFile(folder + L"\\" + name);
  });
}

void RemoveTree(const std::wstring& folder) {
  ForEachIn(folder, [&](const std::wstring& name, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTree(folder + L"\\" + name);
    else
      DeleteFileW((folder + L"\\" + name).c_str());
  });
  RemoveDirectoryW(folder.c_str());
}
#endif

// Every file under a folder of the work folder, by its path inside it
// (UTF-8, "/" between folders), with its bytes; links are left out.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
#ifdef _WIN32
  AddFiles(Within(folder).native(), "", files);
#else
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_symlink() || !item.is_regular_file()) continue;
    files[Utf8(item.path().lexically_relative(folder))] = BytesOfFile(item.path());
  }
#endif
  return files;
}

// Puts a file's bytes on the image in a chain from track/sector, one sector
// after another (on to the next track, past the directory's), and points
// directory entry `index` at it: slots 0-7 of sector 1, then of sectors 2,
// 3, ... of track 18, linked in that order.
void PutFile(ImageBuilder& image, int index, std::uint8_t type, const std::string& name, std::uint8_t track,
             std::uint8_t sector, const std::string& bytes) {
  const auto dirSector = static_cast<std::uint8_t>(1 + index / 8);
  const int slot = index % 8;
  if (slot == 0 && dirSector > 1) image.Link(dirSector - 1, 18, dirSector).Link(dirSector, 0, 0xFF);
  image.Entry(dirSector, slot, type, name, 1);
  image.Sector(dirSector)[32 * slot + 3] = track;
  image.Sector(dirSector)[32 * slot + 4] = sector;
  std::size_t at = 0;
  do {
    std::uint8_t* s = image.Bytes().data() + D64Geometry.SectorOffset(track, sector);
    const std::size_t n = std::min<std::size_t>(254, bytes.size() - at);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, s + 2);
    at += n;
    std::uint8_t nextTrack = track, nextSector = static_cast<std::uint8_t>(sector + 1);
    if (nextSector == D64Geometry.SectorsPerTrack(track)) {
      nextTrack = static_cast<std::uint8_t>(track + 1 == D64Geometry.directory.track ? track + 2 : track + 1);
      nextSector = 0;
    }
    s[0] = at < bytes.size() ? nextTrack : 0;
    s[1] = at < bytes.size() ? nextSector : static_cast<std::uint8_t>(n + 1);
    track = nextTrack;
    sector = nextSector;
  } while (at < bytes.size());
}

std::string Pattern(std::size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 16);
  }
  return bytes;
}

#ifdef _WIN32
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
#endif

// Runs a command of the host's shell in the current directory, to its end,
// and gives its exit status; -1 where there is no such shell (Windows).
// Wine starts the host's programs without a handle to wait on: there the
// end is a file the command writes last.
int OnHost(const std::string& command) {
#ifdef _WIN32
  if (!UnderWine()) return -1;
  static int runs = 0;
  const std::string done = "host-done-" + std::to_string(++runs);
  RunProcess("/bin/sh", {"-c", command + "; echo $? >" + done + ".part; mv " + done + ".part " + done});
  for (int i = 0; i < 6000 && !fs::exists(done); ++i) Sleep(10);
  int status = -1;
  std::ifstream(done) >> status;
  fs::remove(done);
  return status;
#else
  return RunProcess("/bin/sh", {"-c", command}).status;
#endif
}

// Makes `link` a link to `target` (a path relative to the link's folder):
// natively a symbolic link; under Wine, which makes no Windows links of its
// own, the host's; on Windows a junction for a folder, a symbolic link for
// a file. False when the system makes none.
bool MakeLink(const std::string& target, const std::string& link, bool folder) {
  std::error_code ec;
#ifdef _WIN32
  if (UnderWine()) return OnHost("ln -s '" + target + "' '" + link + "'") == 0;
  if (folder) {
    const fs::path absolute = fs::absolute(fs::path(link).parent_path() / target);
    RunProcess("C:\\Windows\\System32\\cmd.exe", {"/c", "mklink", "/J", link, absolute.string()});
    return fs::is_directory(link, ec);
  }
  fs::create_symlink(target, link, ec);
  return !ec;
#else
  if (folder)
    fs::create_directory_symlink(target, link, ec);
  else
    fs::create_symlink(target, link, ec);
  return !ec;
#endif
}

// Removes a link that MakeLink made (Wine removes no Unix link to a folder).
void RemoveLink(const std::string& link) {
#ifdef _WIN32
  if (UnderWine()) {
    OnHost("rm '" + link + "'");
    return;
  }
#endif
  std::error_code ec;
  fs::remove(link, ec);
}

class Extract : public ::testing::Test {
 protected:
  WorkFolder dir;
};

TEST_F(Extract, FilesOfImagesThatCc1541WroteComeOutByteForByte) {
#ifdef _WIN32
  GTEST_SKIP() << "cc1541 runs natively";
#else
  if (std::system("command -v cc1541 >/dev/null 2>&1") != 0) GTEST_SKIP() << "cc1541 is not installed";
  const std::size_t sizes[] = {1, 2, 253, 254, 255, 508, 40000};
  const char* const types[] = {"prg", "seq", "usr"};
  // cc1541 takes names in ASCII: its lower case becomes PETSCII's unshifted
  // letters, the small ones of the lower/upper-case set.
  std::vector<std::string> args{"-n", "round trip", "-i", "rt"};
  std::map<std::string, std::string> expected;
  int n = 0;
  for (const std::size_t size : sizes)
    for (const char* type : types) {
      const std::string name = "f" + std::to_string(size) + std::string(type).substr(0, 1);
      const std::string local = "in-" + name;
      WriteFileBytes(local, Pattern(size, static_cast<unsigned>(++n)));
      std::string upper = type;
      for (char& c : upper) c = static_cast<char>(c - 0x20);
      expected["rt/" + name + "." + type] = BytesOfFile(local);
      args.insert(args.end(), {"-f", name, "-T", upper, "-w", local});
    }
  args.push_back("rt.d64");
  const ProcessOutcome made = RunProcess("/usr/bin/cc1541", args);
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  const ProcessOutcome run = List({"--extract", "out", "rt.d64"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  const auto tree = Tree("out");
  EXPECT_EQ(tree.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(tree.count(name)) << name;
    EXPECT_TRUE(tree.at(name) == bytes) << name << ": " << tree.at(name).size() << " bytes, not " << bytes.size();
  }
#endif
}

// cc1541's D71, D81 and G64 (written beside its D64): files written,
// listed, and taken out again byte for byte.
TEST_F(Extract, FilesOfCc1541sOtherFormatsComeOutByteForByte) {
#ifdef _WIN32
  GTEST_SKIP() << "cc1541 runs natively";
#else
  if (std::system("command -v cc1541 >/dev/null 2>&1") != 0) GTEST_SKIP() << "cc1541 is not installed";
  const std::size_t sizes[] = {1, 254, 255, 5000, 120000};
  std::vector<std::string> files;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    files.push_back("file" + std::to_string(i));
    WriteFileBytes(files.back(), Pattern(sizes[i], static_cast<unsigned>(i + 10)));
  }
  for (const char* format : {"d71", "d81", "g64"}) {
    SCOPED_TRACE(format);
    const bool g64 = std::string(format) == "g64";
    const std::string image = std::string("rt.") + format;
    std::vector<std::string> args{"-q", "-n", "round trip", "-i", "rt"};
    for (const std::string& f : files) args.insert(args.end(), {"-f", f, "-w", f});
    if (g64) args.insert(args.end(), {"-g", image});
    args.push_back(g64 ? "beside.d64" : image);
    const ProcessOutcome made = RunProcess("/usr/bin/cc1541", args);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const ProcessOutcome listed = List({"--utf8", image});
    EXPECT_EQ(listed.status, 0) << listed.err;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string blocks = std::to_string(std::max<std::size_t>(1, (sizes[i] + 253) / 254));
      const std::string line = std::string(blocks.size() < 3 ? 3 - blocks.size() : 0, ' ') + blocks + "  \"FILE" +
                               std::to_string(i) + std::string(11, ' ') + "\"  prg \n";
      EXPECT_NE(listed.out.find(line), std::string::npos) << line << listed.out;
    }
    const ProcessOutcome run = List({"--extract", std::string("out-") + format, image});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto tree = Tree(std::string("out-") + format);
    EXPECT_EQ(tree.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(tree.at("rt/file" + std::to_string(i) + ".prg"), BytesOfFile(files[i])) << i;
  }
#endif
}

// Every format's files, from the tests' own images: a disk's by their
// chains, a D81 sub-directory's into a folder named after it, a partition
// that is none as its sectors, a tape's and a PC file's with their load
// addresses, a G64's from its decoded sectors.
TEST_F(Extract, EveryFormatsFilesComeOutByteForByte) {
  std::map<std::string, std::string> expected;
  const auto text = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
  DiskBuilder d71(DiskBuilder::Kind::D71);
  d71.File(0x82, "FRONT", PatternBytes(700, 1), 3, 0).File(0x81, "BACK", PatternBytes(9000, 2), 60, 0);
  d71.Write("two.d71");
  expected["two/front.prg"] = text(PatternBytes(700, 1));
  expected["two/back.seq"] = text(PatternBytes(9000, 2));
  DiskBuilder d81(DiskBuilder::Kind::D81);
  d81.File(0x82, "TOP", PatternBytes(40, 3), 1, 0).Partition("GAMES", 20, 0, 160, true);
  d81.Partition("RAW", 5, 3, 2, false).File(0x82, "ZORK", PatternBytes(3000, 4), 21, 0, 20);
  d81.File(0x83, "TOP", PatternBytes(10, 5), 22, 0, 20);
  std::copy_n(PatternBytes(512, 6).begin(), 512, d81.At(5, 3));
  // Of a sub-directory's size, but never formatted as one.
  d81.Partition("BLANK", 50, 0, 120, false);
  std::copy_n(PatternBytes(120 * 256, 13).begin(), 120 * 256, d81.At(50, 0));
  d81.Write("parts.d81");
  expected["parts/blank.cbm"] = text(PatternBytes(120 * 256, 13));
  expected["parts/top.prg"] = text(PatternBytes(40, 3));
  expected["parts/games/zork.prg"] = text(PatternBytes(3000, 4));
  expected["parts/games/top.usr"] = text(PatternBytes(10, 5));
  expected["parts/raw.cbm"] = text(PatternBytes(512, 6));
  for (const auto kind : {DiskBuilder::Kind::D80, DiskBuilder::Kind::D82}) {
    const std::string stem = kind == DiskBuilder::Kind::D80 ? "pet" : "pet2";
    DiskBuilder d8x(kind);
    d8x.File(0x82, "PET", PatternBytes(2000, 7), kind == DiskBuilder::Kind::D80 ? 77 : 154, 0);
    d8x.Write(stem + (kind == DiskBuilder::Kind::D80 ? ".d80" : ".d82"));
    expected[stem + "/pet.prg"] = text(PatternBytes(2000, 7));
  }
  WriteFileBytes("tape.t64", TapeImage("T", {{"ONE", 0x0801, PatternBytes(300, 8)}, {"TWO", 0xC000, PatternBytes(7, 9)}}));
  expected["tape/one.prg"] = "\x01\x08" + text(PatternBytes(300, 8));
  expected["tape/two.prg"] = std::string("\x00\xC0", 2) + text(PatternBytes(7, 9));
  WriteFileBytes("single.s00", Pc64Image("LOG", PatternBytes(99, 10)));
  expected["single/log.seq"] = text(PatternBytes(99, 10));
  WriteFileBytes("plain.prg", PatternBytes(1234, 11));
  expected["plain/plain.prg"] = text(PatternBytes(1234, 11));
  ImageBuilder forG64;
  const std::string gcrFile = Pattern(600, 12);
  PutFile(forG64, 0, 0x82, "IN GCR", 17, 0, gcrFile);
  WriteFileBytes("copy.g64", gcr::G64Image(forG64.Bytes()));
  expected["copy/in gcr.prg"] = gcrFile;

  const ProcessOutcome run = List({"--extract", "out", "two.d71", "parts.d81", "pet.d80", "pet2.d82", "tape.t64",
                                   "single.s00", "plain.prg", "copy.g64"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto tree = Tree("out");
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(tree.count(name)) << name;
    EXPECT_TRUE(tree.at(name) == bytes) << name << ": " << tree.at(name).size() << " bytes, not " << bytes.size();
  }
  EXPECT_EQ(tree.size(), expected.size());
}

// --view reaches into a 1581 sub-directory by its number or its name; the
// sub-directory's own view is its listing as the 1581 prints it.
TEST_F(Extract, ViewReachesTheFilesOfASubdirectory) {
  DiskBuilder d81(DiskBuilder::Kind::D81);
  d81.File(0x82, "ROOT", PatternBytes(10, 1), 1, 0).Partition("GAMES", 20, 0, 120, true);
  d81.File(0x81, "README", {'H', 'I', '\r'}, 21, 0, 20).Partition("RAW", 5, 0, 3, false);
  d81.Write("v.d81");
  EXPECT_EQ(List({"--view", "GAMES/1", "v.d81"}).out, "HI\n");
  EXPECT_EQ(List({"--view", "2/1", "v.d81"}).out, "HI\n");
  const ProcessOutcome listing = List({"--view", "2", "v.d81"});
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.out, "0 \"GAMES           \" PT 3D\n1    \"README\"           SEQ  \n79 BLOCKS FREE.             \n");
  const struct {
    const char* view;
    const char* error;
  } wrong[] = {
      {"GAMES/2", "v.d81: entry GAMES/2: the sub-directory has 1 entry\n"},
      {"NONE/1", "v.d81: there is no entry NONE\n"},
      {"1/1", "v.d81: entry 1 is no sub-directory\n"},
      {"RAW/1", "v.d81: entry RAW is no sub-directory\n"},
  };
  for (const auto& w : wrong) {
    const ProcessOutcome run = List({"--view", w.view, "v.d81"});
    EXPECT_EQ(run.status, 1) << w.view;
    EXPECT_EQ(run.err, w.error);
  }
  // A partition of a sub-directory's size that holds none is viewed as its sectors.
  DiskBuilder blank(DiskBuilder::Kind::D81);
  blank.Partition("EMPTY", 10, 0, 120, false);
  blank.Write("blank.d81");
  const ProcessOutcome sectors = List({"--view", "1", "blank.d81"});
  EXPECT_EQ(sectors.status, 0);
  EXPECT_EQ(sectors.out.substr(0, 5), "0000 ");
  const ProcessOutcome into = List({"--view", "EMPTY/1", "blank.d81"});
  EXPECT_EQ(into.status, 1);
  EXPECT_EQ(into.err, "blank.d81: not a 1581 sub-directory: its header (track 10 sector 0) holds $00 at byte 2, not the "
                      "format's $44 ('D')\n");
  EXPECT_EQ(List({"--view", "GAMES/", "v.d81"}).status, 2);
  EXPECT_EQ(List({"--view", "/1", "v.d81"}).status, 2);
}

// The names as a C64 user reads them in the lower/upper-case set, made safe
// for Windows (natively too), the same name again numbered.
TEST_F(Extract, NamesAreTheC64sReadingMadeSafeAndDuplicatesNumbered) {
  ImageBuilder image;
  const struct {
    std::uint8_t type;
    std::string name;  // padded with 0xA0 to 16 bytes
    const char* file;
  } files[] = {
      {0x82, "GAME", "game.prg"},  // unshifted letters are the small ones
      {0x82, "GAME", "game (2).prg"},
      {0x82, "game", "GAME (3).prg"},  // 0x61-0x7A: the capitals, Windows's same name
      {0x81, "GAME", "game.seq"},
      {0x82, "\xC8\xC5LLO", "HEllo.prg"},  // shifted letters
      {0x81, "\xD0" "L\xD4\xD3" "A\xC9\xC9", "PlTSaII.seq"},
      {0x82, "1+2=3,OK![A]#", "1+2=3,ok![a]#.prg"},  // digits and punctuation as they are
      {0x82, "\x5C\x5E\x5F", "£↑←.prg"},
      {0x82, "\x01" "A\x60" "B\x7E\xFF\x93\xA1", "_a_b____.prg"},  // controls and graphics
      {0x82, std::string(16, '\0'), "________________.prg"},
      {0x80, "2A    ", "2a.del"},  // trailing spaces go, as the fill does
      {0x82, " A\xA0" "B", " a b.prg"},  // a shifted space inside is a space
      {0x83, "", "_.usr"},  // nothing but fill
      {0x83, "                ", "_ (2).usr"},
      {0x82, "A.B", "a.b.prg"},  // a dot in the stem: the number before the type
      {0x82, "A.B", "a.b (2).prg"},
      {0x82, "../../X", ".._.._x.prg"},
      {0x82, "A<B>C\"D|E?F*G:H/", "a_b_c_d_e_f_g_h_.prg"},
      {0x82, "CON", "_.prg"},  // device names
      {0x82, "CONOUT$", "_ (2).prg"},
      {0x81, "CONIN$.TXT", "_.txt.seq"},
      {0x82, "LPT0", "_ (3).prg"},
      {0x87, "ODD", "odd.bin"},
  };
  std::map<std::string, std::string> expected;
  int i = 0;
  for (const auto& f : files) {
    const std::string bytes = Pattern(100 + i, i);
    PutFile(image, i, f.type, f.name, static_cast<std::uint8_t>(1 + i), 0, bytes);
    expected["my.disk/" + std::string(f.file)] = bytes;
    ++i;
  }
  image.Write("my.disk.d64");
  fs::create_directory("out");
  const ProcessOutcome run = List({"--extract", "out", "my.disk.d64"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");  // a device name reaches no console
  EXPECT_EQ(Tree("out"), expected);
  // Nothing beside it either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// Each image's folder: its file name without the extension, made safe, the
// same name again (as Windows compares names: non-ASCII letters in either
// case too) numbered; an image without files makes none.
TEST_F(Extract, ImageFoldersAreSafeNamesNumberedAsWindowsComparesThem) {
  const struct {
    const char* image;  // in a folder of its own, so the walk's order is theirs
    const char* folder;
  } images[] = {
      {"a/Ä.d64", "Ä"}, {"b/ä.d64", "ä (2)"},         {"c/ÁBC.d64", "ÁBC"},  {"d/ábc.d64", "ábc (2)"},
      {"e/łódź.d64", "łódź"}, {"f/CONIN$.d64", "_"},  {"g/COM¹.d64", "_ (2)"}, {"h/.d64", "_ (3)"},
      {"i/my.disk.d64", "my.disk"}, {"j/lpt0.x.d64", "_.x"}, {"k/a .d64", "a_"},
  };
  std::map<std::string, std::string> expected;
  for (const auto& i : images) {
    const fs::path path = U8(std::string("tree/") + i.image);
    fs::create_directories(path.parent_path());
    ImageBuilder image;
    PutFile(image, 0, 0x81, "TEXT", 1, 0, i.image);
    image.Write(Within(path));
    expected[std::string(i.folder) + "/text.seq"] = i.image;
  }
  fs::create_directories("tree/z");
  ImageBuilder().Write("tree/z/empty.d64");
  const ProcessOutcome run = List({"-r", "--extract", "out", "tree"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Tree("out"), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(std::size(images)));
}

// DIR as the user gives it: made with its parents, as long as the system
// lets a path be; a file in its way or a name the system refuses is
// reported (exit status 1) and nothing is written anywhere.
TEST_F(Extract, TheFolderNamedIsTakenAsGivenOrRefused) {
  ImageBuilder image;
  PutFile(image, 0, 0x82, "GAME", 1, 0, "game");
  image.Write("d.d64");
  WriteFileBytes("file", "mine");
  const std::string longPart(120, 'l');
  const std::string tooLong(300, 'x');
  const struct {
    std::string dir;
    int status;
    std::string made;  // where the file lands ("" for nowhere)
    std::string err;   // the start of stderr
  } cases[] = {
      {"out/", 0, "out/d/game.prg", ""},
      {"new/deep/er", 0, "new/deep/er/d/game.prg", ""},
      {"./out2/../out3", 0, "out3/d/game.prg", ""},
      // Longer than Windows' MAX_PATH of 260 characters.
      {longPart + "/" + longPart + "/" + longPart, 0, longPart + "/" + longPart + "/" + longPart + "/d/game.prg", ""},
      {"file", 1, "", "file: "},
      {"file/out", 1, "", "file/out: "},
      {tooLong, 1, "", tooLong + ": "},
#ifdef _WIN32
      {"out4\\", 0, "out4/d/game.prg", ""},
      // Windows would make "sp" of "sp ": refused.
      {"sp ", 1, "", "sp : a folder name that ends in a space or a dot is not taken"},
      {"dot./x", 1, "", "dot./x: a folder name that ends in a space or a dot is not taken"},
#else
      {"sp ", 0, "sp /d/game.prg", ""},
      {"dot./x", 0, "dot./x/d/game.prg", ""},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    const auto before = Tree(".");
    const ProcessOutcome run = List({"--extract", c.dir, "d.d64"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    if (!c.err.empty()) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    auto after = Tree(".");
    if (!c.made.empty()) {
      EXPECT_EQ(after[c.made], "game");
      after.erase(c.made);
    }
    EXPECT_EQ(after, before);  // nothing else, and "file" unchanged
  }
  EXPECT_FALSE(fs::exists(Within("sp")));
  EXPECT_FALSE(fs::exists(Within("dot")));
#ifdef _WIN32
  RemoveTree(Within(longPart).native());  // beyond what the work folder's removal reaches
#endif
}

TEST_F(Extract, ExistingFilesAreNeverOverwritten) {
  ImageBuilder image;
  PutFile(image, 0, 0x82, "ONE", 1, 0, "first");
  PutFile(image, 1, 0x82, "TWO", 2, 0, "second");
  image.Write("d.d64");
  ASSERT_EQ(List({"--extract", "out", "d.d64"}).status, 0);
  WriteFileBytes(U8("out/d/one.prg"), "mine");
  fs::remove("out/d/two.prg");
  const ProcessOutcome again = List({"--extract", "out", "d.d64"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("one.prg: exists already, not overwritten\n"), std::string::npos) << again.err;
  EXPECT_EQ(again.err.find("two"), std::string::npos);
  EXPECT_EQ(BytesOfFile("out/d/one.prg"), "mine");
  EXPECT_EQ(BytesOfFile("out/d/two.prg"), "second");  // the rest goes on
}

// A link where a folder or a file of the extraction goes is never followed:
// the folder is refused, the file counts as there already; where the link
// leads stays as it was.
TEST_F(Extract, ALinkWhereAFolderOrFileGoesLeadsNowhere) {
  ImageBuilder image;
  PutFile(image, 0, 0x82, "GAME", 1, 0, "game");
  PutFile(image, 1, 0x82, "MORE", 2, 0, "more");
  image.Write("d.d64");
  fs::create_directories("elsewhere");
  WriteFileBytes("elsewhere/theirs.prg", "theirs");
  const struct {
    const char* link;  // in the output folder
    const char* target;
    bool folder;
    const char* err;  // after the output folder's name
  } cases[] = {
      {"d", "../elsewhere", true, "/d: not a folder\n"},
      {"d/game.prg", "../../elsewhere/theirs.prg", false, "/d/game.prg: exists already, not overwritten\n"},
      {"d/game.prg", "../../elsewhere/none.prg", false, "/d/game.prg: exists already, not overwritten\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string out = "out" + std::to_string(++n), link = out + "/" + c.link;
    fs::create_directories(fs::path(link).parent_path());
    if (!MakeLink(c.target, link, c.folder)) GTEST_SKIP() << "the system makes no links here";
    const ProcessOutcome run = List({"--extract", out, "d.d64"});
    EXPECT_EQ(run.status, 1);
#ifdef _WIN32
    std::string err = run.err;
    std::replace(err.begin(), err.end(), '\\', '/');
#else
    const std::string& err = run.err;
#endif
    EXPECT_EQ(err, out + c.err);
    EXPECT_EQ(Tree("elsewhere"), (std::map<std::string, std::string>{{"theirs.prg", "theirs"}}));
    if (!c.folder) {
      EXPECT_EQ(BytesOfFile(out + "/d/more.prg"), "more");  // the rest goes on
    }
    RemoveLink(link);
  }
}

// The folder is held while its files are made: one moved away and a link
// put in its place while the run goes on takes nothing outside. Natively
// the files go on into the folder held, wherever it now is; on Windows the
// folder cannot be moved while it is held.
TEST_F(Extract, AFolderSwappedForALinkWhileHeldTakesNothingOutside) {
  fs::create_directories("elsewhere");
  OutFolder root, folder;
  std::string error;
  ASSERT_TRUE(root.Open("out", error)) << error;
  ASSERT_TRUE(folder.OpenSub(root, "d", error)) << error;
  ASSERT_EQ(folder.WriteNew("one.prg", "1", 1, error), OutFolder::Made::Written) << error;
  std::error_code refused;
  fs::rename("out/d", "out/moved", refused);
  if (!refused && !MakeLink("../elsewhere", "out/d", true)) GTEST_SKIP() << "the system makes no links here";
  EXPECT_EQ(folder.WriteNew("two.prg", "2", 1, error), OutFolder::Made::Written) << error;
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  const std::string at = refused ? "d/" : "moved/";
  EXPECT_EQ(Tree("out"), (std::map<std::string, std::string>{{at + "one.prg", "1"}, {at + "two.prg", "2"}}));
  if (!refused) RemoveLink("out/d");
#ifdef _WIN32
  EXPECT_TRUE(refused);  // held without FILE_SHARE_DELETE
#endif
}

// A disk that fills: every file that could not be written whole is
// reported and gone again, every other one is whole. On a small tmpfs,
// where the tests may mount one (natively and under Wine, as root).
TEST_F(Extract, AFullDiskLeavesNoFileCutShort) {
  ImageBuilder image;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 4; ++i) {
    const std::string bytes = Pattern(30000, static_cast<unsigned>(i));
    const char name[] = {static_cast<char>('A' + i), '\0'};
    PutFile(image, i, 0x82, name, static_cast<std::uint8_t>(1 + 7 * i), 0, bytes);
    files[std::string("d/") + static_cast<char>('a' + i) + ".prg"] = bytes;
  }
  image.Write("d.d64");
  fs::create_directory("small");
  if (OnHost("mount -t tmpfs -o size=64k tmpfs small 2>/dev/null") != 0) GTEST_SKIP() << "no small disk can be mounted here";
  struct Unmount {
    ~Unmount() { OnHost("umount small || umount -l small"); }
  } unmount;
#ifndef _WIN32  // Wine tells the space of the drive's root
  std::error_code ec;
  ASSERT_LT(fs::space("small", ec).capacity, 256u * 1024) << ec.message();
#endif

  const ProcessOutcome run = List({"--extract", "small", "d.d64"});
  EXPECT_EQ(run.status, 1);
  const auto tree = Tree("small");
  EXPECT_LT(tree.size(), files.size());
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    if (tree.count(name)) {
      EXPECT_TRUE(tree.at(name) == bytes) << tree.at(name).size() << " bytes";
    } else {
      std::string message = "small/" + name + ": ";
#ifdef _WIN32
      message[5] = message[7] = '\\';
#endif
      EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
  }
}

TEST_F(Extract, BrokenFilesAreWrittenAsFarAsReadAndReported) {
  ImageBuilder image;
  PutFile(image, 0, 0x82, "LOOP", 1, 0, Pattern(600, 1));
  image.Bytes()[D64Geometry.SectorOffset(1, 2)] = 1;  // the third sector links back to the first
  image.Bytes()[D64Geometry.SectorOffset(1, 2) + 1] = 0;
  PutFile(image, 1, 0x81, "FAR", 2, 0, Pattern(300, 2));
  image.Bytes()[D64Geometry.SectorOffset(2, 0) + 1] = 30;  // to a sector track 2 does not have
  PutFile(image, 2, 0x81, "FINE", 3, 0, "fine");
  image.Write("b.d64");
  const ProcessOutcome run = List({"--extract", "out", "b.d64"});
  EXPECT_EQ(run.status, 1);
  const auto tree = Tree("out");
  // The three sectors in full: the third's link, back to the first, says nothing of its length.
  std::string loop = Pattern(600, 1);
  loop.resize(3 * 254, '\0');
  EXPECT_EQ(tree.at("b/loop.prg"), loop);
  EXPECT_EQ(tree.at("b/far.seq"), Pattern(300, 2).substr(0, 254));
  EXPECT_EQ(tree.at("b/fine.seq"), "fine");
  EXPECT_NE(run.err.find("loop.prg: written as far as it could be read: the chain comes back to track 1 sector 0\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("far.seq: written as far as it could be read: the chain links to track 2 sector 30, which "
                         "the image does not have\n"),
            std::string::npos);
}

TEST_F(Extract, TreesAreWalkedAsTheListingWalksThem) {
  for (const char* folder : {"tree/a/sub", "tree/b"}) fs::create_directories(folder);
  const auto make = [](const std::string& path, const std::string& content) {
    ImageBuilder image;
    PutFile(image, 0, 0x81, "TEXT", 1, 0, content);
    image.Write(path);
  };
  make("tree/top.d64", "top");
  make("tree/a/x.d64", "ax");
  make("tree/b/x.d64", "bx");
  make("tree/a/sub/y.d64", "y");
  WriteFileBytes("tree/broken.d64", "short");
  const ProcessOutcome flat = List({"--extract", "flat", "tree"});
  EXPECT_EQ(flat.status, 1);  // the short image
  EXPECT_NE(flat.err.find("broken.d64: "), std::string::npos);
  EXPECT_EQ(Tree("flat"), (std::map<std::string, std::string>{{"top/text.seq", "top"}}));
  const ProcessOutcome deep = List({"-r", "--extract", "deep", "tree"});
  EXPECT_EQ(deep.status, 1);
  // The folder's images first, then its subfolders in name order; the same
  // image name again is numbered.
  EXPECT_EQ(Tree("deep"), (std::map<std::string, std::string>{{"top/text.seq", "top"},
                                                               {"x/text.seq", "ax"},
                                                               {"y/text.seq", "y"},
                                                               {"x (2)/text.seq", "bx"}}));
}

TEST_F(Extract, ViewPrintsTheFileViewOfAnEntry) {
  ImageBuilder image;
  // 10 PRINT"HI"
  PutFile(image, 0, 0x82, "HELLO", 1, 0, std::string("\x01\x08\x0B\x08\x0A\x00\x99\x22HI\x22\x00\x00\x00", 14));
  PutFile(image, 1, 0x81, "TEXT", 2, 0, "LINE ONE\rLINE TWO\r");
  PutFile(image, 2, 0x81, "LOOP", 3, 0, "A");
  image.Bytes()[D64Geometry.SectorOffset(3, 0)] = 3;
  image.Bytes()[D64Geometry.SectorOffset(3, 0) + 1] = 0;
  image.Write("v.d64");
  const ProcessOutcome basic = List({"--view", "1", "v.d64"});
  EXPECT_EQ(basic.status, 0);
  EXPECT_EQ(basic.out, "10 PRINT\"HI\"\n");
  EXPECT_EQ(List({"--view", "2", "v.d64"}).out, "LINE ONE\nLINE TWO\n");
  // In the lower/upper-case set the text's letters, PETSCII's unshifted ones, are small.
  EXPECT_EQ(List({"--lower", "--view", "2", "v.d64"}).out, "line one\nline two\n");
  // Read as ASCII, the bytes are the letters of a PC; the C64's RETURN still ends a line.
  EXPECT_EQ(List({"--ascii", "--view", "2", "v.d64"}).out, "LINE ONE\nLINE TWO\n");
  EXPECT_EQ(List({"--ascii", "--view", "1", "v.d64"}).out, "10 PRINT\"HI\"\n");

  // What the view of the window shows, line for line.
  Disk disk;
  ReadDisk("v.d64", disk);
  const std::vector<DiskEntry>& entries = disk.entries;
  ASSERT_EQ(entries.size(), 3u);
  FileBytes bytes;
  ReadDiskFile("v.d64", entries[2], bytes);
  const ProcessOutcome loop = List({"--view", "3", "v.d64"});
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.out, FileViewText(FileViewLines(entries[2], bytes, Reading::UpperGraphics)));
  // The reason in lines of the C64's 40 columns, so that the window shows it whole.
  EXPECT_NE(loop.out.find("\nBROKEN: THE CHAIN COMES BACK TO TRACK 3\nSECTOR 0\n"), std::string::npos);
  EXPECT_EQ(loop.err, "v.d64: entry 3: the chain comes back to track 3 sector 0\n");

  // Numbers past the last entry, of any length: the image has fewer.
  ImageBuilder().Write("empty.d64");
  const struct {
    const char* n;
    const char* image;
    const char* err;
  } past[] = {{"4", "v.d64", "v.d64: entry 4: the image has 3 entries\n"},
              {"1000000", "v.d64", "v.d64: entry 1000000: the image has 3 entries\n"},
              {"0004", "v.d64", "v.d64: entry 4: the image has 3 entries\n"},
              {"1", "empty.d64", "empty.d64: entry 1: the image has no entries\n"}};
  for (const auto& c : past) {
    const ProcessOutcome none = List({"--view", c.n, c.image});
    EXPECT_EQ(none.status, 1) << c.n;
    EXPECT_EQ(none.out, "") << c.n;
    EXPECT_EQ(none.err, c.err);
  }
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--view", "0", "v.d64"}, {"--view", "000", "v.d64"}, {"--view", "x", "v.d64"}, {"--view", "", "v.d64"},
           {"--view", "-1", "v.d64"}, {"--view", "1"}, {"--view", "1", "v.d64", "v.d64"},
           {"v.d64", "--view"}, {"--extract"}, {"--extract", "out"}, {"--extract", "", "v.d64"}}) {
    EXPECT_EQ(List(wrong).status, 2) << wrong[0];
  }
  EXPECT_FALSE(fs::exists("out"));
}

}  // namespace
