// The console lister, run as a user runs it: its stdout bytes against what
// the viewer puts on its surface, its stderr texts and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the lister in the current directory with the given arguments (bare
// names without spaces or quotes, so one quoting serves both shells).
Outcome RunLister(const std::string& args) {
  std::string lister = SK_LISTER;
#ifdef _WIN32
  // Under Wine the build's path is a Unix one: drive Z: is the Unix root.
  if (!lister.empty() && lister[0] == '/') {
    lister = "Z:" + lister;
    for (char& c : lister)
      if (c == '/') c = '\\';
  }
  // cmd takes the outer quotes off and keeps the inner ones.
  const std::string command = "\"\"" + lister + "\" " + args + " >out.txt 2>err.txt\"";
#else
  const std::string command = "'" + lister + "' " + args + " >out.txt 2>err.txt";
#endif
  int status = std::system(command.c_str());
#ifndef _WIN32
  status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return {status, Slurp("out.txt"), Slurp("err.txt")};
}

// What the viewer shows of an image, as the lister should print it: the
// caption line, then the directory lines.
std::string Viewed(const std::string& path) {
  RecordingSurface surface;
  surface.Caption.clear();
  try {
    ShowImage(surface, path);
  } catch (const EInOutError&) {
  }
  std::string text;
  if (surface.Clears) text += surface.Caption + "\n";
  for (const std::string& line : surface.Lines) text += line + "\n";
  return text;
}

class Lister : public ::testing::Test {
 protected:
  WorkFolder dir;
};

TEST_F(Lister, PrintsEachImageAsTheViewerShowsItAndChangesNothing) {
  ImageBuilder games;
  games.Name("GAMES").Chain({1, 4});
  games.Entry(1, 0, 0x82, "GAME", 17).Entry(1, 3, 0xC1, "NOTES", 2).Entry(4, 7, 0x02, "OPEN", 1000);
  games.Entry(4, 1, 0x85, std::string("NUL\0CR\r", 7), 0);
  games.Write("games.d64");
  ImageBuilder().Name("EMPTY").Write("empty.d64");
  const std::string before = Slurp("games.d64");

  const Outcome run = RunLister("games.d64 empty.d64");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Viewed("games.d64") + Viewed("empty.d64"));
  // The raw bytes, 0xA0 fill included, line by line.
  EXPECT_EQ(run.out.substr(0, 27 + 30),
            " \"GAMES" + std::string(11, '\xA0') + "\"  AB\xA0" "2A\n"
            " 17  \"GAME" + std::string(12, '\xA0') + "\"  prg \n");
  EXPECT_EQ(Slurp("games.d64"), before);
}

TEST_F(Lister, Utf8WritesCodePage1250AsUtf8AndFillBytesAsSpaces) {
  // Disk name: euro sign, an undefined byte, c with caron; file name
  // Z with caron, L, U, T with caron.
  ImageBuilder image;
  image.Name("\x80\x81\xE8").Entry(1, 0, 0xC2, "\x8ELU\x8D", 5);
  image.Write("cz.d64");
  const Outcome run = RunLister("--utf8 cz.d64");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, " \"\xE2\x82\xAC\xEF\xBF\xBD\xC4\x8D" + std::string(13, ' ') + "\"  AB 2A\n" +
                         "  5  \"\xC5\xBDLU\xC5\xA4" + std::string(12, ' ') + "\"  prg<\n");
}

TEST_F(Lister, FailuresGoToStderrAfterThePathAndEndInStatus1) {
  ImageBuilder image;
  image.Name("CUT").Entry(1, 0, 0x81, "WHOLE", 1).Entry(1, 1, 0x81, "ALSO", 2).Entry(1, 5, 0x81, "LOST", 3);
  image.Write("good.d64");
  image.Write("cut.d64", 91392 + 256 + 3 * 32 + 10);  // three entries arrive whole
  image.Write("short.d64", 91558);                     // the header's last byte is missing
  const Outcome run = RunLister("good.d64 missing.d64 cut.d64 short.d64");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "missing.d64: File not found.\n"
            "cut.d64: Read beyond end of file.\n"
            "short.d64: Read beyond end of file.\n");
  // The cut image's caption and the lines that arrived are listed, as the
  // viewer keeps them on screen.
  const std::string cut = Viewed("cut.d64");
  EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 3);
  EXPECT_EQ(run.out, Viewed("good.d64") + cut);
}

TEST_F(Lister, WrongCommandLinesEndInStatus2WithTheUsage) {
  for (const char* args : {"", "--utf8", "--bogus x.d64"}) {
    SCOPED_TRACE(args);
    const Outcome run = RunLister(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: sektorskop-list"), std::string::npos);
  }
}

}  // namespace
