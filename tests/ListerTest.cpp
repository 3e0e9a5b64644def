// The console lister, run as a user runs it: its stdout bytes against what
// the viewer puts on its surface, its stderr texts and its exit status; on
// single images, folders and trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "tests/Corpus.h"
#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "tests/RecordingSurface.h"
#include "tests/TestFiles.h"
#include "tools/Output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "rtl/Unicode.h"
#endif

namespace fs = std::filesystem;

namespace {

ProcessOutcome RunLister(const std::vector<std::string>& args, bool merged = false) {
  return RunProcess(SK_LISTER, args, merged);
}

// A path from UTF-8, as the core holds names (a plain std::string would be
// taken in the ANSI code page on Windows).
fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }


// What the viewer shows of an image, as the lister should print it: the
// caption line, then the directory lines.
std::string Viewed(const std::string& path) {
  RecordingSurface surface;
  try {
    ShowImage(surface, path);
  } catch (const EInOutError&) {
  }
  std::string text;
  if (surface.Clears) text += surface.Caption + "\n";
  for (const std::string& line : surface.Lines) text += line + "\n";
  return text;
}

// Path lines and listings of images, in order.
std::string Listed(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += PathLine(p) + Viewed(p);
  return text;
}

// A small image whose disk name tells it apart.
void MakeImage(const fs::path& path, const std::string& diskName) {
  ImageBuilder image;
  image.Name(diskName).Entry(1, 0, 0x82, "FILE OF " + diskName, 3);
  image.Write(path);
}

class Lister : public ::testing::Test {
 protected:
  WorkFolder dir;
};

// Images of every format in one folder: a walk takes them all in name
// order, and nothing else; each prints as the viewer shows it; JSON names
// each one's format; one that is not its format is reported and the walk
// goes on.
TEST_F(Lister, AWalkListsEveryFormatAsTheViewerShowsIt) {
  fs::create_directory("mixed");
  MakeImage("mixed/a.d64", "A D64");
  DiskBuilder d71(DiskBuilder::Kind::D71);
  d71.Name("A D71").File(0x82, "SIDE TWO", PatternBytes(600, 1), 40, 0).Write("mixed/b.D71");
  DiskBuilder d81(DiskBuilder::Kind::D81);
  d81.Name("A D81").File(0x81, "TEXT", PatternBytes(300, 2), 1, 0).Partition("PART", 10, 0, 120, true);
  d81.Write("mixed/c.d81");
  DiskBuilder d80(DiskBuilder::Kind::D80);
  d80.Name("A D80").File(0x82, "PET PROG", PatternBytes(100, 3), 1, 0).Write("mixed/d.d80");
  DiskBuilder d82(DiskBuilder::Kind::D82);
  d82.Name("A D82").File(0x82, "FAR", PatternBytes(100, 4), 150, 0).Write("mixed/e.d82");
  ImageBuilder forG64;
  forG64.Name("A G64").Entry(1, 0, 0x82, "IN GCR", 1);
  WriteFileBytes("mixed/f.g64", gcr::G64Image(forG64.Bytes()));
  WriteFileBytes("mixed/g.t64", TapeImage("A TAPE", {{"ON TAPE", 0x0801, PatternBytes(500, 5)}}));
  WriteFileBytes("mixed/h.p00", Pc64Image("A P00", PatternBytes(20, 6)));
  WriteFileBytes("mixed/i.prg", PatternBytes(30, 7));
  WriteFileBytes("mixed/j.d81", PatternBytes(10, 8));  // no D81
  for (const char* other : {"mixed/notes.txt", "mixed/x.d64.bak", "mixed/y.p0"}) std::ofstream(other) << "x";

  const std::vector<std::string> paths = {"a.d64", "b.D71", "c.d81", "d.d80", "e.d82",
                                          "f.g64", "g.t64", "h.p00", "i.prg", "j.d81"};
  std::vector<std::string> shown;
  for (const std::string& p : paths) shown.push_back("mixed" + kSep + p);
  const ProcessOutcome run = RunLister({"-r", "mixed"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Listed(shown));
  EXPECT_EQ(run.err, shown.back() + ": not a D81 image: 10 bytes, expected 819 200 or 822 400.\n");
  EXPECT_NE(run.out.find("\"A TAPE" + std::string(18, ' ') + "\"\n  2  \"ON TAPE"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("120  \"PART" + std::string(12, '\xA0') + "\"  cbm \n"), std::string::npos);

  const ProcessOutcome json = RunLister({"--json", "mixed"});
  const char* const formats[] = {"d64", "d71", "d81", "d80", "d82", "g64", "t64", "p00", "prg", "d81"};
  std::size_t at = 0;
  for (const char* format : formats) {
    const std::size_t line = json.out.find("\"format\":\"" + std::string(format) + "\"", at);
    ASSERT_NE(line, std::string::npos) << format;
    at = json.out.find('\n', line);
  }
  EXPECT_NE(json.out.find("\"disk_name\":\"A TAPE" + std::string(18, ' ') + "\",\"disk_id\":\"\""), std::string::npos);
  EXPECT_NE(json.out.find("\"blocks_free\":3038,"), std::string::npos);  // the D81: 3160 less the file and the partition
  EXPECT_NE(json.out.find("\"type\":\"cbm\""), std::string::npos);

  // The C64's listing as each drive prints it.
  const ProcessOutcome c64 = RunLister({"--c64", "mixed/b.D71", "mixed/c.d81", "mixed/d.d80"});
  EXPECT_EQ(c64.out, PathLine("mixed/b.D71") + "0 \"A D71           \" 71 2A\n3    \"SIDE TWO\"         PRG  \n"
                         "1325 BLOCKS FREE.             \n" +
                         PathLine("mixed/c.d81") + "0 \"A D81           \" 81 3D\n2    \"TEXT\"             SEQ  \n"
                         "120  \"PART\"             CBM    \n3038 BLOCKS FREE.             \n" +
                         PathLine("mixed/d.d80") + "0 \"A D80           \" 80 2C\n1    \"PET PROG\"         PRG  \n"
                         "2051 BLOCKS FREE.             \n");
}

// Type 5 is a partition on a 1581 and no type elsewhere: one run through a
// D64 and a D81 that both hold it shows each as the image alone shows it,
// in every output (a line's pieces kept from an earlier image must not say
// "cbm" on the D64 or "???" on the D81).
TEST_F(Lister, TypeFiveIsAPartitionOnlyOnTheDiskThatHasThem) {
  ImageBuilder d64;
  d64.Name("PLAIN").Entry(1, 0, 0x85, "ODD", 120);
  d64.Write("a.d64");
  DiskBuilder d81(DiskBuilder::Kind::D81);
  d81.Name("A D81").Partition("PART", 10, 0, 120, true);
  d81.Write("b.d81");
  const struct {
    std::vector<std::string> options;
    const char* d64Type;
    const char* d81Type;
  } forms[] = {
      {{}, "\"  ??? \n", "\"  cbm \n"},
      {{"--json"}, "\"type\":\"???\"", "\"type\":\"cbm\""},
      {{"--c64"}, "\"ODD\"              ???    \n", "\"PART\"             CBM    \n"},
  };
  for (const auto& form : forms) {
    for (const auto& order : {std::vector<std::string>{"a.d64", "b.d81"}, std::vector<std::string>{"b.d81", "a.d64"}}) {
      std::vector<std::string> args = form.options;
      args.insert(args.end(), order.begin(), order.end());
      const ProcessOutcome run = RunLister(args);
      SCOPED_TRACE(run.out);
      ASSERT_EQ(run.status, 0);
      const std::size_t d81At = run.out.find(form.options.empty() || form.options[0] != "--json" ? "==> b.d81" : "b.d81");
      ASSERT_NE(d81At, std::string::npos);
      const std::size_t d64At = run.out.find("a.d64");
      const bool d64First = d64At < d81At;
      const std::string d64Part = d64First ? run.out.substr(0, d81At) : run.out.substr(d64At);
      const std::string d81Part = d64First ? run.out.substr(d81At) : run.out.substr(0, d64At);
      EXPECT_NE(d64Part.find(form.d64Type), std::string::npos);
      EXPECT_NE(d81Part.find(form.d81Type), std::string::npos);
    }
  }
}

// Programs a C64 lists only after LOAD relinks them: the first lines as its
// LIST prints them.
TEST_F(Lister, ViewListsRealProgramsAsTheC64Does) {
  SK_NEEDS_CORPUS_IMAGES();
  const struct {
    const char* image;
    const char* first;
  } cases[] = {
      {"vtp_lorenz215_disk1.d64", "2016 SYS02062\n"},
      {"nurpax_hrmu-visio2018.d64", "0 SYS2061\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const ProcessOutcome run = RunLister({"--view", "1", (CorpusDir() / "images" / c.image).string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, std::strlen(c.first)), c.first);
  }
}

TEST_F(Lister, PrintsEachImageAsTheViewerShowsItAndChangesNothing) {
  ImageBuilder games;
  games.Name("GAMES").Chain({1, 4});
  games.Entry(1, 0, 0x82, "GAME", 17).Entry(1, 3, 0xC1, "NOTES", 2).Entry(4, 7, 0x02, "OPEN", 1000);
  games.Entry(4, 1, 0x85, std::string("NUL\0CR\r", 7), 0);
  games.Write("games.d64");
  ImageBuilder().Name("EMPTY").Write("empty.d64");
  const std::string before = BytesOfFile("games.d64");

  // One image alone: its lines and nothing else, as always.
  const ProcessOutcome alone = RunLister({"games.d64"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(alone.out, Viewed("games.d64"));
  // The raw bytes, 0xA0 fill included, line by line.
  EXPECT_EQ(alone.out.substr(0, 27 + 30),
            " \"GAMES" + std::string(11, '\xA0') + "\"  AB\xA0" "2A\n"
            " 17  \"GAME" + std::string(12, '\xA0') + "\"  prg \n");

  // More than one: a line names each image before its lines.
  const ProcessOutcome two = RunLister({"games.d64", "empty.d64"});
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.out, "==> games.d64 <==\n" + Viewed("games.d64") + "==> empty.d64 <==\n" + Viewed("empty.d64"));
  EXPECT_EQ(BytesOfFile("games.d64"), before);
}

TEST_F(Lister, Utf8WritesCodePage1250AsUtf8AndControlBytesAsVisibleSymbols) {
  // Disk name: euro sign, an undefined byte, c with caron; file names:
  // Z with caron, L, U, T with caron; then a zero byte, SOH, ESC and DEL,
  // which must not reach the terminal raw.
  ImageBuilder image;
  image.Name("\x80\x81\xE8").Entry(1, 0, 0xC2, "\x8ELU\x8D", 5);
  image.Entry(1, 1, 0x81, std::string("\0\x01\x1B\x7F", 4) + "X", 1);
  image.Write("cz.d64");
  const ProcessOutcome run = RunLister({"--utf8", "cz.d64"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, " \"\xE2\x82\xAC\xEF\xBF\xBD\xC4\x8D" + std::string(13, ' ') + "\"  AB 2A\n" +
                         "  5  \"\xC5\xBDLU\xC5\xA4" + std::string(12, ' ') + "\"  prg<\n" +
                         "  1  \" \xE2\x90\x81\xE2\x90\x9B\xE2\x90\xA1X" + std::string(11, ' ') + "\"  seq \n");
  // Raw stays raw.
  EXPECT_NE(RunLister({"cz.d64"}).out.find(std::string("\0\x01\x1B\x7FX", 5)), std::string::npos);
}

TEST_F(Lister, PetsciiShowsNamesAsTheC64AndKeepsTheFrame) {
  // Disk name £ ↑ ←, ID with the shifted space; a name of card suits and
  // block graphics. The frame (size, quotes, type, mark) stays ASCII.
  ImageBuilder image;
  image.Name("\x5C\x5E\x5F").Entry(1, 0, 0xC2, "\xC1\xD3\xD8\xDA\xA1\xA2", 7);
  image.Write("art.d64");
  const std::string fill(10, ' ');
  const ProcessOutcome run = RunLister({"--petscii", "art.d64"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, " \"\xC2\xA3\xE2\x86\x91\xE2\x86\x90" + std::string(13, ' ') + "\"  AB 2A\n" +
                         "  7  \"\xE2\x99\xA0\xE2\x99\xA5\xE2\x99\xA3\xE2\x99\xA6\xE2\x96\x8C\xE2\x96\x84" + fill +
                         "\"  prg<\n");
}

// --c64: what LIST shows on a C64, header to BLOCKS FREE, also for an
// image cut short (what was read, then the free line); --lower switches
// --c64 and --petscii to the lower/upper-case set.
TEST_F(Lister, C64ListingInEitherCharacterSet) {
  ImageBuilder image;
  image.Name("\xD4OOLS \xC4ISK").Id("TD\xA0" "2A").BlankBam().TrackFree(1, 0).Chain({1, 4});
  image.Entry(1, 0, 0x82, "\xC7" "AME", 12).Entry(1, 1, 0xC1, "\xC1\xD3", 100).Entry(4, 0, 0x02, "OPEN", 1);
  image.Write("tools.d64");
  image.Write("cut.d64", 91392 + 4 * 256 + 10);
  const std::string header = "0 \"\U0001FB70OOLS \U0001FB77ISK      \" TD 2A\n";
  const std::string one = "12   \"\U0001FB71AME\"             PRG   \n", two = "100  \"\u2660\u2665\"               SEQ<   \n";
  const ProcessOutcome run = RunLister({"--c64", "tools.d64"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, header + one + two + "1    \"OPEN\"            *PRG  \n" + "643 BLOCKS FREE.             \n");
  const ProcessOutcome cut = RunLister({"--c64", "cut.d64"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, header + one + two + "643 BLOCKS FREE.             \n");
  EXPECT_EQ(cut.err, "cut.d64: Read beyond end of file.\n");

  const ProcessOutcome lower = RunLister({"--lower", "--c64", "tools.d64"});
  EXPECT_EQ(lower.out, "0 \"Tools Disk      \" td 2a\n"
                       "12   \"Game\"             prg   \n"
                       "100  \"AS\"               seq<   \n"
                       "1    \"open\"            *prg  \n"
                       "643 blocks free.             \n");
  EXPECT_EQ(RunLister({"--petscii", "--lower", "tools.d64"}).out,
            " \"Tools Disk      \"  td 2a\n"
            " 12  \"Game            \"  prg \n"
            "100  \"AS              \"  seq<\n"
            "  1  \"open            \"  prg*\n");
}

TEST_F(Lister, FailuresGoToStderrInOrderAndEndInStatus1) {
  ImageBuilder image;
  image.Name("CUT").Entry(1, 0, 0x81, "WHOLE", 1).Entry(1, 1, 0x81, "ALSO", 2).Entry(1, 5, 0x81, "LOST", 3);
  image.Write("good.d64");
  image.Write("cut.d64", 91392 + 256 + 3 * 32 + 10);  // three entries arrive whole
  image.Write("short.d64", 91558);                     // the header's last byte is missing
  const std::string cut = Viewed("cut.d64");
  // The cut image's caption and the lines that arrived are listed, as the
  // viewer keeps them on screen.
  ASSERT_EQ(std::count(cut.begin(), cut.end(), '\n'), 3);

  const ProcessOutcome run = RunLister({"good.d64", "missing.d64", "cut.d64", "short.d64"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "missing.d64: File not found.\n"
            "cut.d64: Read beyond end of file.\n"
            "short.d64: Read beyond end of file.\n");
  EXPECT_EQ(run.out, Listed({"good.d64", "missing.d64", "cut.d64", "short.d64"}));

  // Both streams in one file: each error stands after the lines of its
  // image and before the next image, and no unreadable image stops the run.
  const ProcessOutcome merged = RunLister({"good.d64", "missing.d64", "cut.d64", "short.d64", "good.d64"}, true);
  EXPECT_EQ(merged.status, 1);
  EXPECT_EQ(merged.out, Listed({"good.d64"}) + PathLine("missing.d64") + "missing.d64: File not found.\n" +
                            Listed({"cut.d64"}) + "cut.d64: Read beyond end of file.\n" + PathLine("short.d64") +
                            "short.d64: Read beyond end of file.\n" + Listed({"good.d64"}));

  // One image alone that fails: its lines, then its error, as always.
  const ProcessOutcome alone = RunLister({"cut.d64"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.out, cut);
  EXPECT_EQ(alone.err, "cut.d64: Read beyond end of file.\n");
}

#ifndef _WIN32
// A FIFO named like an image once kept the lister waiting for a writer for
// ever; things that are not files fail at once, as a folder does on Windows,
// whether named or found in a folder.
TEST_F(Lister, APipeNamedLikeAnImageFailsAtOnce) {
  ASSERT_EQ(mkfifo("pipe.d64", 0600), 0);
  ImageBuilder().Name("AFTER").Write("z.d64");
  const ProcessOutcome named = RunLister({"pipe.d64"});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(named.err, "pipe.d64: File access denied.\n");
  // Found in a folder, a link to it fails the same way, and a link to an
  // image lists it.
  ASSERT_EQ(symlink("pipe.d64", "link-pipe.d64"), 0);
  ASSERT_EQ(symlink("z.d64", "link-z.d64"), 0);
  const ProcessOutcome walked = RunLister({"."});
  EXPECT_EQ(walked.status, 1);
  EXPECT_EQ(walked.err, "./link-pipe.d64: File access denied.\n./pipe.d64: File access denied.\n");
  EXPECT_EQ(walked.out, Listed({"./link-pipe.d64", "./link-z.d64", "./pipe.d64", "./z.d64"}));
}
#endif

#ifndef _WIN32
// What the folder's listing tells of each image (a regular file, opened
// without a second look) stays with its name when the names are sorted: a
// link to a device among images, named between them, is refused at its
// open ("File access denied"), where taken for a regular file it would be
// read and come out empty ("Read beyond end of file"). Made out of name
// order, so that the listing's order is not the sorted one.
TEST_F(Lister, TheWalkKeepsWhatTheListingToldOfEachName) {
  fs::create_directory("mixed");
  std::vector<std::string> images, err;
  for (int i = 15; i >= 0; --i) {
    const std::string name = "mixed/" + std::string(1, static_cast<char>('a' + i)) + ".d64";
    if (i % 2) {
      fs::create_symlink("/dev/null", name);
      err.push_back(name + ": File access denied.\n");
    } else {
      MakeImage(name, "IMAGE " + std::to_string(i));
    }
    images.push_back(name);
  }
  std::sort(images.begin(), images.end());
  std::sort(err.begin(), err.end());
  std::string errors;
  for (const std::string& line : err) errors += line;
  const ProcessOutcome run = RunLister({"mixed"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, errors);
  EXPECT_EQ(run.out, Listed(images));
}
#endif

TEST_F(Lister, CommandLinesAndTheirExitStatuses) {
  MakeImage("games.d64", "GAMES");
  MakeImage("--json", "DASHES");  // an image whose name looks like an option
  const std::string usage = "usage: sektorskop-list ";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
    bool starts = false;  // out and err are only the start of what is written
  } cases[] = {
      {{}, 2, "", usage, true},
      {{"--utf8"}, 2, "", usage, true},
      {{"-r", "--json", "--petscii"}, 2, "", usage, true},
      // One text form at a time.
      {{"--utf8", "--petscii", "games.d64"}, 2, "", "sektorskop-list: --utf8 and --petscii cannot be used together\n" + usage,
       true},
      {{"--petscii", "games.d64", "--utf8"}, 2, "", "sektorskop-list: --petscii and --utf8 cannot be used together\n" + usage,
       true},
      {{"--bogus", "games.d64"}, 2, "", "sektorskop-list: unknown option --bogus\n" + usage, true},
      {{"-x"}, 2, "", "sektorskop-list: unknown option -x\n" + usage, true},
      {{"--help"}, 0, usage, "", true},
      {{"-h", "games.d64"}, 0, usage, "", true},
      // "-" and "" are paths; after "--" everything is.
      {{"-"}, 1, "", "-: File not found.\n"},
      {{""}, 1, "", ": File not found.\n"},
      {{"--", "--utf8"}, 1, "", "--utf8: File not found.\n"},
      {{"--", "--json"}, 0, Viewed("--json"), ""},
      {{"games.d64", "--", "-r"}, 1, Listed({"games.d64", "-r"}), "-r: File not found.\n"},
      {{"games.d64"}, 0, Viewed("games.d64"), ""},
      {{"."}, 0, Listed({"." + kSep + "games.d64"}), ""},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const ProcessOutcome run = RunLister(c.args);
    EXPECT_EQ(run.status, c.status);
    if (c.starts) {
      EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
      EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
      EXPECT_EQ(run.out.empty(), c.out.empty());
      EXPECT_EQ(run.err.empty(), c.err.empty());
    } else {
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.err, c.err);
    }
  }
}

// A path is shown in its lines, stdout and stderr, without anything a
// terminal would take as a command or that turns the line's direction: a
// name such as the first would retitle and clear the terminal.
TEST_F(Lister, NoPathPutsAControlCharacterOnTheTerminal) {
  const struct {
    std::string path, shown;
  } cases[] = {
      {"x\x1B]0;PWNED\x07\x1B[2J.d64", "x\u241B]0;PWNED\u2407\u241B[2J.d64"},
      {"a\x01" "b\x7F.d64", "a\u2401b\u2421.d64"},
      {"c\xC2\x9B" "2J.d64", "c\uFFFD2J.d64"},    // U+009B, the C1 form of ESC [
      {"d\xE2\x80\xAEgnp.d64", "d\uFFFDgnp.d64"},  // the right-to-left override
      // The edges of the ranges: U+009F, U+00A0, U+2029, U+202A, U+2069, U+206A.
      {"e\xC2\x9F\xC2\xA0\xE2\x80\xA9\xE2\x80\xAA\xE2\x81\xA9\xE2\x81\xAA.d64",
       "e\uFFFD\u00A0\u2029\uFFFD\uFFFD\u206A.d64"},
#ifndef _WIN32
      {"f\x9B" "2J\xE9.d64", "f\uFFFD2J\uFFFD.d64"},  // bytes that are no UTF-8
#endif
  };
  std::vector<std::string> args;
  std::string out;
  for (const auto& c : cases) {
    args.push_back(c.path);
    out += PathLine(c.shown);
  }
  const ProcessOutcome run = RunLister(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, out);
  std::size_t at = 0;
  for (const auto& c : cases) {  // each error line names the path as shown
    SCOPED_TRACE(c.shown);
    const std::size_t end = run.err.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(run.err.substr(at, c.shown.size() + 2), c.shown + ": ");
    at = end + 1;
  }
  EXPECT_EQ(at, run.err.size());
  // The error lines of the other commands.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"--view", "1", cases[0].path}, {"--extract", "out", cases[0].path}}) {
    SCOPED_TRACE(command[0]);
    const ProcessOutcome other = RunLister(command);
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err.substr(0, cases[0].shown.size() + 2), cases[0].shown + ": ");
  }
#ifndef _WIN32
  // The same name on a link that leads nowhere, found in a folder.
  fs::create_directory("links");
  fs::create_symlink("nowhere", "links/" + cases[0].path);
  const ProcessOutcome walked = RunLister({"links"});
  EXPECT_EQ(walked.out, PathLine("links/" + cases[0].shown));
  EXPECT_EQ(walked.err, "links/" + cases[0].shown + ": File not found.\n");
#endif
}

// The listing ends at the first write that fails: the images after it are
// not read (the missing one at the end would be reported), and the status
// tells of the failure.
TEST_F(Lister, AWriteThatFailsEndsTheRunWithStatus1) {
  MakeImage("g.d64", "GAMES");
  std::vector<std::string> args(2000, "g.d64");  // far more than one buffer of output
  args.push_back("missing.d64");
  std::vector<FailingStdout> sinks = {FailingStdout::BrokenPipe};
#ifndef _WIN32
  sinks.push_back(FailingStdout::FullDisk);
#endif
  for (const FailingStdout sink : sinks) {
    SCOPED_TRACE(static_cast<int>(sink));
    const ProcessOutcome run = RunProcessFailingStdout(SK_LISTER, args, sink);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "sektorskop-list: cannot write the listing\n");
  }
}

// Every command says so when its output cannot be written, also when all of
// it fits one buffer and only its last write fails, in every form: status 1
// and the one line, nothing of the images' own errors after it.
TEST_F(Lister, EveryCommandSaysWhenItsOutputCannotBeWritten) {
  MakeImage("g.d64", "GAMES");
  const std::string listing = "sektorskop-list: cannot write the listing\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"g.d64"}, listing},
      {{"--utf8", "g.d64"}, listing},
      {{"--petscii", "g.d64", "g.d64"}, listing},
      {{"--c64", "g.d64"}, listing},
      {{"--json", "g.d64"}, listing},
      {{"-r", "."}, listing},
      {{"--view", "1", "g.d64"}, "sektorskop-list: cannot write the view\n"},
  };
  std::vector<FailingStdout> sinks = {FailingStdout::BrokenPipe};
#ifndef _WIN32
  sinks.push_back(FailingStdout::FullDisk);
#endif
  for (const FailingStdout sink : sinks) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.args[0] + " " + std::to_string(static_cast<int>(sink)));
      const ProcessOutcome run = RunProcessFailingStdout(SK_LISTER, c.args, sink);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, c.err);
    }
  }
}

#ifndef _WIN32
// What the lister writes to a terminal, read from the terminal's other end.
std::string RunOnTerminal(const std::vector<std::string>& args) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return "no terminal";
  const std::string side = ptsname(terminal);
  std::vector<std::string> copies = args;
  std::string name = SK_LISTER;
  std::vector<char*> argv{name.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int fd = open(side.c_str(), O_RDWR);
    termios mode {};
    if (fd < 0 || tcgetattr(fd, &mode) != 0) _exit(126);
    cfmakeraw(&mode);  // no CR before each LF
    if (tcsetattr(fd, TCSANOW, &mode) != 0 || dup2(fd, 1) < 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string out;
  char buffer[4096];
  for (;;) {  // until the program's end closes the other side (EIO)
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  return out;
}

// Raw bytes go to a file or a pipe; a terminal gets --utf8 unless a form is
// given, as ls shows names there.
TEST_F(Lister, ATerminalGetsUtf8UnlessAFormIsGiven) {
  ImageBuilder image;
  image.Name("\x80\xE8").Entry(1, 0, 0x82, std::string("\x1B[2J\x9B", 5), 5);
  image.Write("cz.d64");
  const std::string utf8 = RunLister({"--utf8", "cz.d64"}).out;
  ASSERT_NE(utf8, RunLister({"cz.d64"}).out);
  EXPECT_EQ(RunOnTerminal({"cz.d64"}), utf8);
  EXPECT_EQ(RunOnTerminal({"--petscii", "cz.d64"}), RunLister({"--petscii", "cz.d64"}).out);
}
#endif

TEST_F(Lister, FolderListsItsImagesInTheViewersNameOrder) {
  fs::create_directory("coll");
  // Names in mixed letter case, digits that sort as text, other files and a
  // folder whose name matches that are no images.
  for (const char* name : {"b.D64", "C.d64", "A.d64", "d9.d64", "d10.d64"}) MakeImage(fs::path("coll") / name, name);
  for (const char* other : {"readme.txt", "x.d64.txt", "d64", "x.d6"}) std::ofstream(fs::path("coll") / other) << "x";
  fs::create_directory("coll/sub.d64");
  MakeImage("coll/sub.d64/inner.d64", "INNER");
  std::vector<std::string> order = {"A.d64", "b.D64", "C.d64", "d10.d64", "d9.d64"};
#ifndef _WIN32
  // Where names that differ only in case can both exist, both are listed,
  // also where they agree far beyond their first letters; and a long name
  // is no trouble.
  MakeImage("coll/c.d64", "LOWER C");
  for (const char* name : {"disk set 10.d64", "Disk set 9.d64", "disk set 1.d64", "DISK SET 1.d64"})
    MakeImage(fs::path("coll") / name, name);
  const std::string longName = std::string(240, 'x') + ".d64";
  MakeImage("coll/" + longName, "LONG");
  order = {"A.d64",          "b.D64",           "C.d64",          "c.d64",          "d10.d64", "d9.d64",
           "DISK SET 1.d64", "disk set 1.d64", "disk set 10.d64", "Disk set 9.d64", longName};
#endif
  for (const std::string& given : {std::string("coll"), "coll" + kSep}) {
    SCOPED_TRACE(given);
    std::vector<std::string> paths;
    for (const std::string& name : order) paths.push_back("coll" + kSep + name);
    const ProcessOutcome run = RunLister({given});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Listed(paths));
  }
}

TEST_F(Lister, RecursionListsImagesFirstThenSubfoldersAndFollowsNoLoop) {
  // tree/z.d64, tree/B/b.d64, tree/a/a.d64, tree/a/deep/d.d64, tree/empty;
  // tree/B/loop leads back to tree, tree/a/ext to a folder outside it.
  for (const char* d : {"tree/B", "tree/a/deep", "tree/empty", "outside"}) fs::create_directories(d);
  MakeImage("tree/z.d64", "Z");
  MakeImage("tree/B/b.d64", "B");
  MakeImage("tree/a/a.d64", "A");
  MakeImage("tree/a/deep/d.d64", "D");
  MakeImage("outside/o.d64", "O");
  // Files that are no images, beside folders: passed over in the walk.
  for (const char* other : {"tree/readme.txt", "tree/a/x.d64.txt", "tree/a/d64"}) std::ofstream(other) << "x";
  bool links = true;
  try {
    fs::create_directory_symlink("..", "tree/B/loop");
    fs::create_directory_symlink(fs::absolute("outside"), "tree/a/ext");
    fs::create_directory_symlink("tree/a", "to-a");
  } catch (const fs::filesystem_error&) {
    links = false;  // a system without links (or without the right to make them)
  }
  const auto p = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', kSep[0]);
    return path;
  };
  std::vector<std::string> all = {p("tree/z.d64"), p("tree/a/a.d64"), p("tree/a/deep/d.d64")};
  if (links) all.push_back(p("tree/a/ext/o.d64"));
  all.push_back(p("tree/B/b.d64"));

  const ProcessOutcome flat = RunLister({"tree"});
  EXPECT_EQ(flat.status, 0);
  EXPECT_EQ(flat.out, Listed({p("tree/z.d64")}));

  for (const char* option : {"-r", "--recursive"}) {
    SCOPED_TRACE(option);
    const ProcessOutcome run = RunLister({option, "tree"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Listed(all));
  }
  // A folder and an image together; each path is walked as given.
  const ProcessOutcome both = RunLister({"tree/a/deep", "-r", "tree/z.d64"});
  EXPECT_EQ(both.out, Listed({"tree/a/deep" + kSep + "d.d64", "tree/z.d64"}));
  // A link to a folder, named as the path: walked as the folder, by its name.
  if (links) {
    const ProcessOutcome linked = RunLister({"-r", "to-a"});
    EXPECT_EQ(linked.status, 0);
    EXPECT_EQ(linked.out, Listed({p("to-a/a.d64"), p("to-a/deep/d.d64"), p("to-a/ext/o.d64")}));
  }
  if (!links) GTEST_SKIP() << "links could not be made: the loop is untested here";
}

#ifndef _WIN32
// Makes `levels` nested folders of 200-character names below `top`, with an
// image in each, one level at a time (no path to the bottom fits in
// PATH_MAX). Returns the relative paths of the images, top down.
std::vector<std::string> MakeDeepTree(const std::string& top, int levels) {
  const fs::path home = fs::current_path();
  fs::create_directory(top);
  fs::current_path(top);
  std::string path = top;
  std::vector<std::string> images;
  for (int i = 0; i < levels; ++i) {
    const std::string name = std::string(199, 'a' + i % 26) + std::to_string(i % 10);
    fs::create_directory(name);
    fs::current_path(name);
    path += "/" + name;
    MakeImage("level.d64", "LEVEL " + std::to_string(i));
    images.push_back(path + "/level.d64");
  }
  fs::current_path(home);
  return images;
}

// Removes what MakeDeepTree made, bottom up, without a path too long.
void RemoveDeepTree(const std::string& top, int levels) {
  const fs::path home = fs::current_path();
  fs::current_path(top);
  for (int i = 0; i < levels; ++i) fs::current_path(std::string(199, 'a' + i % 26) + std::to_string(i % 10));
  for (int i = levels - 1; i >= 0; --i) {
    fs::remove("level.d64");
    fs::current_path("..");
    fs::remove(std::string(199, 'a' + i % 26) + std::to_string(i % 10));
  }
  fs::current_path(home);
  fs::remove(top);
}

TEST_F(Lister, ADeepTreeIsWalkedWholeAndAFolderThatCannotBeReadIsReported) {
  // Folders whose path grows past what the system opens by path, and, where
  // the user is not the superuser (who reads every folder), one without read
  // permission, reported in its place while the walk goes on.
  constexpr int kLevels = 24;  // 24 * 200 characters: well past 4096
  const std::vector<std::string> deep = MakeDeepTree("deep", kLevels);
  struct Cleanup {
    ~Cleanup() { RemoveDeepTree("deep", kLevels); }
  } cleanup;
  ASSERT_GT(deep.back().size(), 4096u);
  fs::create_directories("last");
  MakeImage("last/z.d64", "LAST");
  const bool locked = geteuid() != 0;
  if (locked) {
    fs::create_directory("locked");
    MakeImage("locked/hidden.d64", "HIDDEN");
    fs::permissions("locked", fs::perms::none);
  }
  const ProcessOutcome run = RunLister({"-r", "."}, true);
  if (locked) fs::permissions("locked", fs::perms::owner_all);
  EXPECT_EQ(run.status, locked ? 1 : 0);

  // Every level's image, read too: its lines are the viewer's.
  std::string expected;
  for (const std::string& image : deep) {
    const std::size_t slash = image.rfind('/');
    const fs::path home = fs::current_path();
    std::string lines;
    {
      // The image read from its own folder, one level at a time.
      std::size_t at = 0;
      for (std::size_t next; (next = image.find('/', at)) <= slash; at = next + 1)
        fs::current_path(image.substr(at, next - at));
      lines = Viewed(image.substr(slash + 1));
      fs::current_path(home);
    }
    ASSERT_NE(lines, "");
    expected += PathLine("./" + image) + lines;
  }
  expected += Listed({"./last/z.d64"});
  if (locked) expected += "./locked: File access denied.\n";  // by name: "deep", "last", "locked"
  EXPECT_TRUE(run.out == expected) << run.out.substr(0, 2000);
}

// A folder that cannot be opened (no read permission) or entered (no
// search permission) is reported in its place, and the walk goes on with
// the next; none is passed over in silence. The superuser reads every
// folder, so where the tests run as one the lister runs as nobody.
TEST_F(Lister, FoldersThatCannotBeOpenedOrEnteredAreReportedInTheirPlace) {
  fs::create_directories("walk/z");
  MakeImage("walk/a.d64", "FIRST");
  MakeImage("walk/z/z.d64", "LAST");
  const struct {
    const char* name;
    fs::perms perms;
  } folders[] = {
      {"closed", fs::perms::none},
      {"listable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},  // not to be entered
      {"searchable", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec},  // not to be read
  };
  for (const auto& f : folders) {
    fs::create_directories(fs::path("walk") / f.name / "inner");
    MakeImage(fs::path("walk") / f.name / "x.d64", "HIDDEN");
  }
  for (const auto& f : folders) fs::permissions(fs::path("walk") / f.name, f.perms);
  fs::permissions(dir.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const ProcessOutcome run =
      geteuid() == 0 ? RunProcessUnprivileged(SK_LISTER, {"-r", "walk"}, true) : RunLister({"-r", "walk"}, true);
  for (const auto& f : folders) fs::permissions(fs::path("walk") / f.name, fs::perms::owner_all);
  if (run.status == kNoUnprivilegedRun) GTEST_SKIP() << "no user without privileges to run the lister as";

  EXPECT_EQ(run.status, 1);
  const std::string expected = Listed({"walk/a.d64"}) + "walk/closed: File access denied.\n" +
                               "walk/listable: File access denied.\n" + "walk/searchable: File access denied.\n" +
                               Listed({"walk/z/z.d64"});
  EXPECT_EQ(run.out, expected);
}
#endif

#ifdef _WIN32
// Names a plain Win32 path would change (a trailing dot or space names
// another file there) and paths beyond MAX_PATH: the walk reads each image
// by its exact name, in the \\?\ form of its full path.
TEST_F(Lister, EveryNameOfAWalkIsReadExactlyAtAnyLength) {
  const std::wstring base = L"\\\\?\\" + fs::current_path().wstring() + L"\\coll\\";
  const std::wstring deep = std::wstring(100, L'a') + L"\\" + std::wstring(100, L'b') + L"\\" + std::wstring(100, L'c');
  // Made by the wide calls themselves: names and lengths as they stand.
  std::wstring folder = base;
  for (const std::wstring& name : {std::wstring(), std::wstring(100, L'a'), std::wstring(100, L'b'),
                                   std::wstring(100, L'c')}) {
    folder += name.empty() ? L"" : name + L"\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_TRUE(CreateDirectoryW((base + L"sub.").c_str(), nullptr)) << GetLastError();
  const struct {
    std::wstring name;  // under coll, in the walk's order
    const char* disk;
  } images[] = {{L"a.d64", "PLAIN"}, {L"a.d64.", "DOT"}, {L"b.d64 ", "SPACE"},
                {deep + L"\\deep.d64", "DEEP"}, {L"sub.\\in.d64", "IN SUB."}};
  // What a plain path cannot name is removed by the wide calls too.
  struct Cleanup {
    const std::wstring& base;
    ~Cleanup() {
      for (const wchar_t* name : {L"a.d64", L"a.d64.", L"b.d64 ", L"sub.\\in.d64"}) DeleteFileW((base + name).c_str());
      RemoveDirectoryW((base + L"sub.").c_str());
    }
  } cleanup{base};
  std::string expected;
  for (const auto& image : images) {
    MakeImage("made.d64", image.disk);
    ASSERT_TRUE(MoveFileW(L"made.d64", (base + image.name).c_str())) << GetLastError();
    const std::string exact = NarrowPath(base + image.name);
    const std::string lines = Viewed(exact);
    ASSERT_NE(lines.find(image.disk), std::string::npos) << exact;
    expected += PathLine("coll\\" + NarrowPath(image.name)) + lines;
  }
  ASSERT_GT(folder.size(), 260u + 4);
  const ProcessOutcome run = RunLister({"-r", "coll"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected);
}
#endif

// The pieces a console gets of a text: all of it, no piece of more than
// 8192 units, and none that ends between a surrogate pair's halves (the
// console would show the halves as two bad characters).
TEST(ListerConsolePieces, NoPieceEndsInsideASurrogatePair) {
  const std::u16string pair = u"\U0001F3AE";  // a high and a low surrogate
  const auto x = [](std::size_t n) { return std::u16string(n, u'x'); };
  const struct {
    std::u16string text;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {x(8191) + pair + u"yz", {8191, 4}},             // the pair across the cut
      {x(8190) + pair + pair, {8192, 2}},               // a pair just before the cut, one after it
      {x(16383) + pair, {8192, 8191, 2}},               // across the second cut
      {x(8192), {8192}},                                // one piece exactly
      {x(8192) + u"a", {8192, 1}},
      {std::u16string(20000, u'\u0142') + u"end", {8192, 8192, 3619}},
      {x(8191) + u"\xD83C" + u"x", {8191, 2}},         // a lone high surrogate at the cut goes on in the next
      {x(8191) + u"\xDC00" + u"x", {8192, 1}},         // a lone low one ends its piece
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    std::vector<std::size_t> pieces;
    for (std::size_t at = 0; at < c.text.size();) {
      pieces.push_back(ConsolePiece(c.text.data() + at, c.text.size() - at));
      at += pieces.back();
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

#ifdef _WIN32
// A Windows console takes the lister's text as UTF-16, in pieces of 8192
// units: texts just below, at and beyond a piece, and a surrogate pair
// across the cut, arrive whole and in order. (Wine's console joins a pair
// split between two calls again, so the pair's cut itself shows only on
// Windows.) Wine gives a console only with a display driver; elsewhere this
// is skipped.
class ListerConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeConsole();
    if (AllocConsole()) {
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};  // for a program run on it
      console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
    }
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info))
      GTEST_SKIP() << "no console to write to here";
    ASSERT_TRUE(SetConsoleScreenBufferSize(console, {kWidth, kHeight})) << GetLastError();
  }
  void TearDown() override {
    if (stream)
      std::fclose(stream);
    else if (console != INVALID_HANDLE_VALUE)
      CloseHandle(console);
    FreeConsole();
  }
  // Empties the screen and puts the cursor at its start.
  void Clear() {
    DWORD n = 0;
    FillConsoleOutputCharacterW(console, L' ', kWidth * kHeight, {0, 0}, &n);
    SetConsoleCursorPosition(console, {0, 0});
  }
  // The `n` characters from the start of a row, as the console holds them.
  std::wstring Shown(SHORT row, std::size_t n) {
    std::wstring text(n, L'?');
    DWORD got = 0;
    if (!ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(n), {0, row}, &got)) return L"";
    text.resize(got);
    return text;
  }

  static constexpr SHORT kWidth = 100, kHeight = 400;  // room for the longest text
  HANDLE console = INVALID_HANDLE_VALUE;
  std::FILE* stream = nullptr;
};

TEST_F(ListerConsole, TextsAroundAPieceArriveWholeAndInOrder) {
  stream = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(console), 0), "wb");
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(IsConsole(stream));

  const std::string pair = "\xF0\x9F\x8E\xAE";  // U+1F3AE: two units
  std::string polish;
  for (int i = 0; i < 20000; ++i) polish += "\xC5\x82";  // one unit each: three pieces
  const std::string texts[] = {
      std::string(8191, 'x') + pair + "yz",  // the pair across the cut
      std::string(8190, 'x') + pair + pair,  // a pair just before it and one just after
      std::string(8192, 'x'),                // one piece exactly
      std::string(8192, 'x') + "a",          // one unit more
      polish + "end",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    Clear();
    EXPECT_TRUE(WriteConsoleText(stream, text));
    const std::wstring wide = WidePath(text);
    EXPECT_TRUE(Shown(0, wide.size() + 1) == wide + L" ");  // and nothing after it
  }
}

// On a console the listing is the --utf8 one, written as UTF-16: each line
// on a row of its own, every character as the console's own.
TEST_F(ListerConsole, AConsoleGetsTheUtf8Listing) {
  WorkFolder dir;
  ImageBuilder image;
  image.Name("\xE8" "ESK\xDD").Entry(1, 0, 0x82, std::string("\x1B[2J\x8A", 5), 5);
  image.Write("cz.d64");
  const std::string utf8 = RunLister({"--utf8", "cz.d64"}).out;
  ASSERT_NE(utf8, RunLister({"cz.d64"}).out);
  Clear();
  const ProcessOutcome run = RunProcessWithStdout(SK_LISTER, {"cz.d64"}, console);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  SHORT row = 0;
  for (std::size_t at = 0; at < utf8.size(); ++row) {
    const std::size_t end = utf8.find('\n', at);
    const std::wstring line = WidePath(utf8.substr(at, end - at));
    EXPECT_TRUE(Shown(row, line.size() + 1) == line + L" ") << row;
    at = end + 1;
  }
  EXPECT_EQ(row, 2);
}
#endif

TEST_F(Lister, NamesOutsideTheAnsiCodePageComeInAndGoOutIntact) {
  // Under Wine these need a UTF-8 locale (LC_ALL=C.UTF-8): the test sets it.
  fs::create_directory(U8("kolekcja"));
  const std::string polish = "\xC5\x82\xC3\xB3" "d\xC5\xBA.d64";             // łódź.d64
  const std::string japanese = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d64";  // ゲーム.d64
  MakeImage(U8("kolekcja/" + polish), "LODZ");
  MakeImage(U8("kolekcja/" + japanese), "GAME");
  const std::string a = "kolekcja" + kSep + polish, b = "kolekcja" + kSep + japanese;

  const ProcessOutcome given = RunLister({a, b});
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.err, "");
  EXPECT_EQ(given.out, Listed({a, b}));

  const ProcessOutcome walked = RunLister({"kolekcja"});
  EXPECT_EQ(walked.status, 0);
  EXPECT_EQ(walked.out, Listed({a, b}));  // the same order in every locale: Latin before kana

  const ProcessOutcome missing = RunLister({"kolekcja" + kSep + "\xC5\x81" "ad.d64"});
  EXPECT_EQ(missing.err, "kolekcja" + kSep + "\xC5\x81" "ad.d64: File not found.\n");
}

// The release's read-me explains the lister's options: each one the usage
// text names appears there too.
TEST(ListerHelp, EveryOptionOfTheUsageIsInTheReleaseReadMe) {
  const ProcessOutcome help = RunLister({"--help"});
  ASSERT_EQ(help.status, 0);
  std::string source = SK_SOURCE_DIR;
#ifdef _WIN32
  if (!source.empty() && source[0] == '/') source = "Z:" + source;  // the host's root under Wine
#endif
  const std::string readMe = BytesOfFile(fs::path(source) / "release" / "README.txt");
  ASSERT_FALSE(readMe.empty());

  // An option: one or two dashes and a letter at the start of a word, then
  // letters, digits and inner dashes.
  const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  const auto optionAt = [&](const std::string& text, std::size_t at) -> std::string {
    if (text[at] != '-' || (at > 0 && isWordChar(text[at - 1]))) return "";
    std::size_t end = at + (at + 1 < text.size() && text[at + 1] == '-' ? 2 : 1);
    if (end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))) return "";
    while (end < text.size() && isWordChar(text[end])) ++end;
    while (text[end - 1] == '-') --end;
    return text.substr(at, end - at);
  };
  std::vector<std::string> options, explained;
  for (std::size_t at = 0; at < help.out.size(); ++at)
    if (std::string option = optionAt(help.out, at); !option.empty()) options.push_back(option);
  for (std::size_t at = 0; at < readMe.size(); ++at)
    if (std::string option = optionAt(readMe, at); !option.empty()) explained.push_back(option);
  EXPECT_GE(options.size(), 5u) << help.out;
  for (const std::string& option : options)
    EXPECT_NE(std::find(explained.begin(), explained.end(), option), explained.end())
        << option << " is not in release/README.txt";
}

}  // namespace
