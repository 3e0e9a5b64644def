// The lister's searches run as a user runs them: --find and --disk print
// only the lines the listing would print of what they find, in every text
// form; --dupes groups the images and files of a small tree of duplicates;
// the exit statuses tell a match from no match and from an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/ShowImage.h"
#include "tests/DupesTree.h"
#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "tests/RecordingSurface.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

ProcessOutcome RunLister(const std::vector<std::string>& args) { return RunProcess(SK_LISTER, args); }


// The lines of the plain listing of one image in a form (the options before
// the path): the caption or C64 header line first, then the entries'.
std::vector<std::string> ListedLines(std::vector<std::string> form, const std::string& path) {
  form.push_back(path);
  const ProcessOutcome run = RunLister(form);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < run.out.size();) {
    const std::size_t end = run.out.find('\n', at);
    lines.push_back(run.out.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

// Lines of an image's plain listing, by their places (0 the caption).
std::string Lines(const std::vector<std::string>& form, const std::string& path, const std::vector<int>& which) {
  const std::vector<std::string> lines = ListedLines(form, path);
  std::string text;
  for (int i : which) text += lines.at(static_cast<std::size_t>(i));
  return text;
}

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageBuilder tools;
    tools.Name("TOOLBOX").Id(std::string("TB\xA0" "2A", 5));
    tools.Entry(1, 0, 0x82, "TOOLS", 4);
    tools.Entry(1, 1, 0x81, "\xD4\x4F\x4F\x4C\x53", 1);  // "Tools" in the lower/upper-case set
    tools.Entry(1, 2, 0x82, "GAME", 30);
    tools.Entry(1, 3, 0x83, "TOOLKIT", 2);
    tools.Write("tools.d64");
    ImageBuilder games;
    games.Name("GAMES").Entry(1, 0, 0x82, "GAME 1", 10).Entry(1, 1, 0x82, "GAME 2", 12);
    games.Write("games.d64");
    fs::create_directory("sub");
    ImageBuilder more;
    more.Name("MORE").Entry(1, 0, 0x82, "NOTHING", 1).Entry(1, 1, 0x82, "TOOLS 2", 7);
    more.Write("sub/more.d64");
    WriteFileBytes("tape.t64", TapeImage("TOOL TAPE", {{"TOOLS T", 0x0801, {1, 2, 3}}, {"GAME T", 0x0801, {4}}}));
  }
  WorkFolder dir;
  const std::string tools = "." + kSep + "tools.d64", games = "." + kSep + "games.d64",
                    tape = "." + kSep + "tape.t64",
                    more = "." + kSep + "sub" + kSep + "more.d64";
};

TEST_F(Find, PrintsThePathLineAndOnlyTheMatchingLinesInEveryForm) {
  const std::vector<std::vector<std::string>> forms = {
      {}, {"--utf8"}, {"--petscii"}, {"--petscii", "--lower"}, {"--c64"}, {"--c64", "--lower"}};
  for (const auto& form : forms) {
    std::string name;
    for (const std::string& f : form) name += f;
    SCOPED_TRACE(name);
    std::vector<std::string> args = form;
    args.insert(args.end(), {"--find", "tool*", "."});
    ProcessOutcome run = RunLister(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string found = PathLine(tape) + Lines(form, "tape.t64", {1}) + PathLine(tools) +
                              Lines(form, "tools.d64", {1, 2, 4});
    EXPECT_EQ(run.out, found);
    // The tree; the images without a match leave no line at all.
    args.insert(args.begin(), "-r");
    run = RunLister(args);
    EXPECT_EQ(run.out, found + PathLine(more) + Lines(form, "sub/more.d64", {2}));
    // By disk name: the caption (or the C64's header) line.
    args = form;
    args.insert(args.end(), {"--disk", "*box", "games.d64", "tools.d64"});
    run = RunLister(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, PathLine("tools.d64") + Lines(form, "tools.d64", {0}));
  }
}

TEST_F(Find, TypesExactBytesDiskIdsAndOneImageAlone) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // The drive's =P, and --type: the PRGs among the names, the SEQ.
      {{"--find", "tools*=p", "tools.d64"}, Lines({}, "tools.d64", {1})},
      {{"--find", "t*", "--type", "usr,seq", "tools.d64"}, Lines({}, "tools.d64", {2, 4})},
      {{"--type", "s", "tools.d64"}, Lines({}, "tools.d64", {2})},
      // --exact: the bytes as the listing shows them.
      {{"--exact", "--find", "TOOLS", "tools.d64"}, Lines({}, "tools.d64", {1})},
      {{"--find", "{d4}ools", "tools.d64"}, Lines({}, "tools.d64", {2})},
      // The disk's ID; a disk and its files together.
      {{"--disk", "tb", "-r", "."}, PathLine(tools) + Lines({}, "tools.d64", {0})},
      {{"--disk", "G*", "--find", "*2", "-r", "."}, PathLine(games) + Lines({}, "games.d64", {2})},
      {{"--disk", "G*", "--find", "TOOLS", "-r", "."}, ""},
      // A tape: its files by name, the tape by its name; it has no ID.
      {{"--find", "tools*", "tape.t64"}, Lines({}, "tape.t64", {1})},
      {{"--disk", "tool*", "tape.t64", "games.d64"}, PathLine("tape.t64") + Lines({}, "tape.t64", {0})},
      {{"--disk", "??", "tape.t64"}, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const ProcessOutcome run = RunLister(c.args);
    EXPECT_EQ(run.status, c.out.empty() ? 1 : 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(Find, ExitStatusesTellAMatchFromNoneAndFromAnError) {
  ImageBuilder cut;
  cut.Name("CUT").Entry(1, 0, 0x82, "TOOLS CUT", 1).Entry(1, 5, 0x82, "TOOLS LOST", 1);
  cut.Write("cut.d64", 91392 + 256 + 32 + 10);  // its first entry arrives whole
  const std::string usage = "usage: sektorskop-list ";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // err: its start, for a usage text
  } cases[] = {
      {{"--find", "game", "tools.d64"}, 0, Lines({}, "tools.d64", {3}), ""},
      {{"--find", "zzz", "-r", "tools.d64", "sub"}, 1, "", ""},
      {{"--disk", "zzz", "-r", "games.d64", "sub"}, 1, "", ""},
      // An image that cannot be read is an error, match or not; what was
      // read of it is searched.
      {{"--find", "game", "tools.d64", "missing.d64"}, 2, PathLine("tools.d64") + Lines({}, "tools.d64", {3}),
       "missing.d64: File not found.\n"},
      {{"--find", "zzz", "tools.d64", "missing.d64"}, 2, "", "missing.d64: File not found.\n"},
      {{"--find", "tools*", "cut.d64"}, 2, Lines({}, "cut.d64", {1}), "cut.d64: Read beyond end of file.\n"},
      // Wrong command lines.
      {{"--find", "{4", "tools.d64"}, 2, "", "sektorskop-list: --find a { must hold a byte as two hex digits"},
      {{"--find", "\xC3\xA4", "tools.d64"}, 2, "", "sektorskop-list: --find \"\xC3\xA4\" is no character of the C64's"},
      {{"--type", "exe", "tools.d64"}, 2, "", "sektorskop-list: --type: no file type \"exe\""},
      {{"--find"}, 2, "", "sektorskop-list: --find needs a value\n" + usage},
      {{"--exact", "tools.d64"}, 2, "", "sektorskop-list: --exact needs --find or --disk\n" + usage},
      {{"--find", "x", "--extract", "out", "tools.d64"}, 2, "",
       "sektorskop-list: --find, --disk and --type cannot be used with --extract\n" + usage},
      {{"--find", "x", "--dupes", "tools.d64"}, 2, "",
       "sektorskop-list: --find, --disk and --type cannot be used with --dupes\n" + usage},
      {{"--dupes", "--view", "1", "tools.d64"}, 2, "", "sektorskop-list: --dupes cannot be used with --view\n" + usage},
      {{"--dupes=all", "tools.d64"}, 2, "", "sektorskop-list: unknown option --dupes=all\n" + usage},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    const ProcessOutcome run = RunLister(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(run.err.empty(), c.err.empty());
  }
  EXPECT_FALSE(fs::exists("out"));

  // Output that cannot be written is an error too.
  std::vector<std::string> args = {"--find", "*"};
  args.insert(args.end(), 2000, "tools.d64");
  const ProcessOutcome broken = RunProcessFailingStdout(SK_LISTER, args, FailingStdout::BrokenPipe);
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.err, "sektorskop-list: cannot write the listing\n");
}

// --- Duplicates -------------------------------------------------------------

class Dupes : public ::testing::Test {
 protected:
  void SetUp() override { MakeDupesTree(); }
  WorkFolder dir;
};

// A path of the tree as the walk shows it.
std::string Walked(std::string path) {
  for (char& c : path)
    if (c == '/') c = kSep[0];
  return path;
}

// A member's line of a file group: its image, its entry number, its line.
std::string FileLine(const std::string& shown, const std::string& path, int entry,
                     const std::vector<std::string>& form = {}) {
  return "  " + shown + ":" + std::to_string(entry) + ":" + Lines(form, path, {entry});
}
std::string FileLine(const std::string& path, int entry, const std::vector<std::string>& form = {}) {
  return FileLine(Walked(path), path, entry, form);
}

std::string ImageLine(const std::string& path) { return "  " + Walked(path) + "\n"; }

TEST_F(Dupes, GroupsIdenticalImagesTheSameFilesAndIdenticalFilesLargestFirst) {
  const std::string identical = "2 identical images, 174848 bytes:\n" + ImageLine("dupes/a.d64") +
                                ImageLine("dupes/b.d64");
  const std::string sameFiles =
      "5 images with the same files (their ID, header, BAM or error bytes differ):\n" + ImageLine("dupes/a.d64") +
      ImageLine("dupes/b.d64") + ImageLine("dupes/c.d64") + ImageLine("dupes/d.d64") + ImageLine("dupes/e.d64");
  const auto gamesAndNotes = [&](const std::vector<std::string>& form) {
    return "5 identical files, " + std::to_string(kGameBytes) + " bytes:\n" + FileLine("dupes/a.d64", 1, form) +
           FileLine("dupes/b.d64", 1, form) + FileLine("dupes/c.d64", 1, form) + FileLine("dupes/d.d64", 1, form) +
           FileLine("dupes/e.d64", 2, form) + "\n" +  //
           "5 identical files, " + std::to_string(kNotesBytes) + " bytes:\n" + FileLine("dupes/a.d64", 2, form) +
           FileLine("dupes/b.d64", 2, form) + FileLine("dupes/c.d64", 2, form) + FileLine("dupes/d.d64", 2, form) +
           FileLine("dupes/e.d64", 1, form);
  };
  const auto tools = [&](const std::vector<std::string>& form) {
    return "3 identical files, " + std::to_string(kToolBytes) + " bytes:\n" + FileLine("dupes/more/x.d64", 1, form) +
           FileLine("dupes/more/y.d64", 1, form) + FileLine("dupes/more/z.d64", 2, form);
  };
  ProcessOutcome run = RunLister({"-r", "--dupes", "dupes"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, identical + "\n" + sameFiles + "\n" + gamesAndNotes({}) + "\n" + tools({}));
  run = RunLister({"-r", "--petscii", "--lower", "--dupes=files", "dupes"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, gamesAndNotes({"--petscii", "--lower"}) + "\n" + tools({"--petscii", "--lower"}));
  run = RunLister({"-r", "--dupes=images", "dupes"});
  EXPECT_EQ(run.out, identical + "\n" + sameFiles);
  // Without -r the subfolder is left out, and its files with it.
  run = RunLister({"--dupes", "dupes"});
  EXPECT_EQ(run.out, identical + "\n" + sameFiles + "\n" + gamesAndNotes({}));
  // Nothing alike: status 1.
  run = RunLister({"--dupes", "dupes/more/x.d64", "dupes/h.d64"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(Dupes, AnImageThatCannotBeReadIsAnErrorAndItsWholeFilesStillCount) {
  // The copy of a cut short inside its directory: its first entry arrived
  // whole, so its file is one of the GAME files; as an image it is none of
  // a's copies.
  const std::string a = BytesOfFile("dupes/a.d64");
  WriteFileBytes("cut.d64", a.substr(0, 91392 + 256 + 32 + 10));
  const ProcessOutcome run = RunLister({"--dupes", "dupes/a.d64", "cut.d64", "missing.d64"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "cut.d64: Read beyond end of file.\nmissing.d64: File not found.\n");
  EXPECT_EQ(run.out, "2 identical files, " + std::to_string(kGameBytes) + " bytes:\n" +
                         FileLine("dupes/a.d64", "dupes/a.d64", 1) + FileLine("cut.d64", "dupes/a.d64", 1));
}

}  // namespace
