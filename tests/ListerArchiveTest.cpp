// The lister on images kept in archives, made here by Debian's zip and
// gzip (natively: neither runs under Wine) from images cc1541 wrote: each
// member lists, views and extracts exactly as its plain image does; walks
// go into archives in name order; every kind of broken archive is named by
// archive and member, and the walk goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/ImageBuilder.h"
#include "tests/Process.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

ProcessOutcome List(const std::vector<std::string>& args) { return RunProcess(SK_LISTER, args); }


std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (item.is_regular_file()) files[fs::relative(item.path(), root).generic_string()] = BytesOfFile(item.path());
  return files;
}

[[maybe_unused]] bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }


// Two images with files in them: plain/A.d64 (a BASIC program, a SEQ file
// of three sectors, a PRG) and plain/sub/B.d64, written by cc1541; and the
// archives of them.
class ListerArchive : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "zip, gzip and cc1541 run natively";
#else
    for (const char* tool : {"zip", "gzip", "cc1541"})
      if (!Have(tool)) {
        if (std::getenv("CI")) FAIL() << tool << " is missing";
        GTEST_SKIP() << tool << " is not installed";
      }
    fs::create_directories("plain/sub");
    WriteFileBytes("basic.prg", std::string("\x01\x08\x0c\x08\x0a\x00\x99\x22HI\x22\x00\x00\x00", 15));
    std::string text;
    for (int i = 0; i < 60; ++i) text += "LINE " + std::to_string(i) + "\r";
    WriteFileBytes("text.seq", text);
    WriteFileBytes("code.prg", std::string("\x00\xc0\xa9\x00\x60", 5));
    Shell("cc1541 -q -n 'disk a' -i aa -f hello -w basic.prg -f notes -T SEQ -w text.seq -f code -w code.prg "
        "plain/A.d64 >/dev/null");
    Shell("cc1541 -q -n 'disk b' -i bb -f other -w code.prg plain/sub/B.d64 >/dev/null");
    WriteFileBytes("plain/readme.txt", "not an image\n");
#endif
  }

  // The members every archive of the table holds, and the plain image of each.
  const std::vector<std::pair<std::string, std::string>> members_ = {{"A.d64", "plain/A.d64"},
                                                                     {"sub/B.d64", "plain/sub/B.d64"}};
  WorkFolder dir_;
};

TEST_F(ListerArchive, MembersListViewAndExtractAsTheirPlainImages) {
  fs::create_directory("arc");
  for (const char* level : {"0", "1", "9"})
    Shell(std::string("cd plain && zip -q -r -X -") + level + " ../arc/level" + level + ".zip A.d64 sub readme.txt");
  Shell("cd plain && printf 'a collection\\nof two\\n' | zip -q -z ../arc/level9.zip");
  Shell("gzip -c plain/A.d64 > arc/A.d64.gz && gzip -n -c plain/A.d64 > arc/A.d6z");

  struct Case {
    std::string archive, member, plain;
  };
  std::vector<Case> cases;
  for (const char* level : {"0", "1", "9"})
    for (const auto& [member, plain] : members_) cases.push_back({std::string("arc/level") + level + ".zip", member, plain});
  cases.push_back({"arc/A.d64.gz", "A.d64", "plain/A.d64"});
  cases.push_back({"arc/A.d6z", "A.d64", "plain/A.d64"});  // no name in the header: the file's, made long

  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive + "/" + c.member);
    const std::string path = c.archive + "/" + c.member;
    for (const char* form : {"--utf8", "--c64"}) {
      const ProcessOutcome plain = List({form, c.plain}), member = List({form, path});
      EXPECT_EQ(member.status, 0) << member.err;
      EXPECT_EQ(member.err, "");
      ASSERT_NE(plain.out, "");
      EXPECT_EQ(member.out, plain.out);
    }
    // JSON: the same object, but for the path and the two archive fields.
    const ProcessOutcome plainJson = List({"--json", c.plain}), memberJson = List({"--json", path});
    const std::string head = "{\"path\":\"" + c.plain + "\",\"archive\":null,\"member\":null,";
    const std::string memberHead = "{\"path\":\"" + path + "\",\"archive\":\"" + c.archive + "\",\"member\":\"" + c.member + "\",";
    ASSERT_EQ(plainJson.out.rfind(head, 0), 0u) << plainJson.out;
    ASSERT_EQ(memberJson.out.rfind(memberHead, 0), 0u) << memberJson.out;
    EXPECT_EQ(memberJson.out.substr(memberHead.size()), plainJson.out.substr(head.size()));
    // Every entry's view.
    for (int n = 1; n <= (c.member == "A.d64" ? 3 : 1); ++n) {
      const ProcessOutcome plain = List({"--view", std::to_string(n), c.plain});
      const ProcessOutcome member = List({"--view", std::to_string(n), path});
      EXPECT_EQ(member.status, 0) << member.err;
      ASSERT_NE(plain.out, "");
      EXPECT_EQ(member.out, plain.out) << n;
    }
  }
  // A gzip named alone is viewed as its one image.
  EXPECT_EQ(List({"--view", "1", "arc/A.d6z"}).out, List({"--view", "1", "plain/A.d64"}).out);

  // Extraction: DIR/<archive stem>/<member stem>/, the files of the plain image.
  const ProcessOutcome plain = List({"-r", "--extract", "out-plain", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const ProcessOutcome packed = List({"--extract", "out", "arc/level9.zip", "arc/A.d6z"});
  EXPECT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.err, "");
  std::map<std::string, std::string> expected;
  for (const auto& [name, bytes] : Tree("out-plain")) {
    expected["level9/" + name] = bytes;
    if (name.rfind("A/", 0) == 0) expected["A/" + name] = bytes;
  }
  ASSERT_EQ(expected.size(), 3u + 1 + 3);
  EXPECT_EQ(Tree("out"), expected);
  // A member named by its path alone.
  EXPECT_EQ(List({"--extract", "one", "arc/level1.zip/sub/B.d64"}).status, 0);
  std::map<std::string, std::string> b;
  for (const auto& [name, bytes] : Tree("out-plain"))
    if (name.rfind("B/", 0) == 0) b["level1/" + name] = bytes;
  EXPECT_EQ(Tree("one"), b);
}

// A walk takes archives in its folder's name order and their image members
// in theirs (folders of the zip as parts of the name); other members are
// passed over as a folder's other files are, and an archive in the archive
// is reported, not opened.
TEST_F(ListerArchive, WalksGoIntoArchivesInNameOrder) {
  fs::create_directories("walk/deeper");
  fs::create_directories("pack/sub");
  fs::copy_file("plain/A.d64", "pack/b.d64");
  fs::copy_file("plain/sub/B.d64", "pack/A.d64");
  fs::copy_file("plain/A.d64", "pack/sub/c.d64");
  WriteFileBytes("pack/notes.txt", "x");
  Shell("cd plain && zip -q -X ../pack/inner.zip A.d64");
  Shell("cd pack && zip -q -r -X ../walk/pack.zip sub notes.txt inner.zip b.d64 A.d64");
  fs::copy_file("plain/A.d64", "walk/m.d64");
  fs::copy_file("plain/sub/B.d64", "walk/z.d64");
  Shell("gzip -c plain/A.d64 > walk/deeper/d.d64.gz");

  const std::string a = List({"--utf8", "plain/A.d64"}).out, b = List({"--utf8", "plain/sub/B.d64"}).out;
  const ProcessOutcome run = List({"--utf8", "-r", "walk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "walk/pack.zip/inner.zip: an archive inside an archive, not opened\n");
  EXPECT_EQ(run.out, PathLine("walk/m.d64") + a + PathLine("walk/pack.zip/A.d64") + b +
                         PathLine("walk/pack.zip/b.d64") + a + PathLine("walk/pack.zip/sub/c.d64") + a +
                         PathLine("walk/z.d64") + b + PathLine("walk/deeper/d.d64.gz/A.d64") + a);
  // An archive named alone is walked as a folder is, its path lines with it.
  const ProcessOutcome one = List({"--utf8", "walk/deeper/d.d64.gz"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, PathLine("walk/deeper/d.d64.gz/A.d64") + a);
}

// --find goes into archives as the listing does: each member with a match
// gets its path line and only its matching lines, in the walk's order; a
// member named by its path is searched alone. The lines are those the
// search prints for the same image unpacked.
TEST_F(ListerArchive, FindSearchesTheMembersOfArchives) {
  fs::create_directories("walk");
  Shell("cd plain && zip -q -r -X ../walk/pack.zip A.d64 sub readme.txt");
  Shell("gzip -c plain/sub/B.d64 > walk/b.d64.gz");
  fs::copy_file("plain/A.d64", "walk/m.d64");
  const std::string notes = List({"--utf8", "--find", "notes", "plain/A.d64"}).out,
                    other = List({"--utf8", "--find", "oth*", "plain/sub/B.d64"}).out;
  ASSERT_EQ(notes.find("NOTES"), 6u) << notes;
  ASSERT_NE(other.find("OTHER"), std::string::npos) << other;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"--find", "notes", "walk"}, 0, PathLine("walk/m.d64") + notes + PathLine("walk/pack.zip/A.d64") + notes},
      {{"--find", "oth*", "walk"}, 0, PathLine("walk/b.d64.gz/B.d64") + other + PathLine("walk/pack.zip/sub/B.d64") + other},
      {{"--find", "notes", "walk/pack.zip"}, 0, PathLine("walk/pack.zip/A.d64") + notes},
      {{"--find", "notes", "walk/pack.zip/A.d64"}, 0, notes},
      {{"--find", "nothing", "walk"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args[1]);
    std::vector<std::string> args = {"--utf8"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessOutcome run = List(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
  }
}

// Thousands of members, the images among them found and listed in order.
TEST_F(ListerArchive, ThousandsOfMembers) {
  fs::create_directories("many/m");
  for (int i = 0; i < 3000; ++i) WriteFileBytes("many/m/f" + std::to_string(i) + ".txt", std::to_string(i));
  fs::copy_file("plain/A.d64", "many/m/a.d64");
  fs::copy_file("plain/A.d64", "many/m/f1500.d64");
  fs::copy_file("plain/A.d64", "many/m/zz.d64");
  Shell("cd many && zip -q -r -X -1 ../many.zip m");
  const std::string a = List({"--utf8", "plain/A.d64"}).out;
  const ProcessOutcome run = List({"--utf8", "many.zip"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, PathLine("many.zip/m/a.d64") + a + PathLine("many.zip/m/f1500.d64") + a +
                         PathLine("many.zip/m/zz.d64") + a);
}

// One broken archive or member per fault: each named by archive (and
// member), with the reason; the walk lists the good image after it and
// ends with status 1.
TEST_F(ListerArchive, BrokenArchivesAreNamedAndTheWalkGoesOn) {
  const std::string image = BytesOfFile("plain/A.d64");
  Shell("cd plain && zip -q -X -0 ../stored.zip A.d64");
  const std::string stored = BytesOfFile("stored.zip");
  Shell("cd plain && zip -q -X -P secret ../encrypted.zip A.d64");
  Shell("cd plain && zip -q -X -Z bzip2 ../bzip2.zip A.d64");
  WriteFileBytes("zeros.d64", std::string(3 << 20, '\0'));
  Shell("zip -q -X -9 big.zip zeros.d64");
  Shell("gzip -c plain/A.d64 > a.d64.gz");
  const std::string gz = BytesOfFile("a.d64.gz");

  struct Broken {
    const char* name;       // in the folder walked
    std::string bytes;
    const char* error;      // the start of its line on stderr
  };
  // A byte of the stored member flipped past the listing's prefix: only a
  // read of the whole member sees the CRC.
  std::string badCrc = stored;
  badCrc[stored.find("disk a") + 10000] ^= 0x55;
  const Broken table[] = {
      {"a-truncated.zip", stored.substr(0, stored.size() / 2), "walk/a-truncated.zip: "},
      {"b-noise.zip", std::string(3000, 'x'), "walk/b-noise.zip: "},
      {"c-encrypted.zip", BytesOfFile("encrypted.zip"), "walk/c-encrypted.zip/A.d64: "},
      {"d-bzip2.zip", BytesOfFile("bzip2.zip"), "walk/d-bzip2.zip/A.d64: "},
      {"e-big.zip", BytesOfFile("big.zip"), "walk/e-big.zip/zeros.d64: "},
      {"f-truncated.d64.gz", gz.substr(0, gz.size() / 3), "walk/f-truncated.d64.gz/A.d64: "},
      {"g-empty.zip", "", "walk/g-empty.zip: "},
  };
  fs::create_directory("walk");
  for (const Broken& b : table) WriteFileBytes(fs::path("walk") / b.name, b.bytes);
  fs::copy_file("plain/A.d64", "walk/z-good.d64");
  const ProcessOutcome run = List({"--utf8", "walk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(PathLine("walk/z-good.d64") + List({"--utf8", "plain/A.d64"}).out), std::string::npos);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.err.substr(at, end - at));
  ASSERT_EQ(lines.size(), std::size(table)) << run.err;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(table[i].error, 0), 0u) << lines[i];
    EXPECT_GT(lines[i].size(), std::string(table[i].error).size() + 4) << "a reason: " << lines[i];
  }

  // The wrong CRC, where the whole member is read.
  WriteFileBytes("crc.zip", badCrc);
  const ProcessOutcome view = List({"--view", "1", "crc.zip/A.d64"});
  EXPECT_EQ(view.status, 1);
  EXPECT_EQ(view.err.rfind("crc.zip/A.d64: ", 0), 0u) << view.err;
  EXPECT_NE(view.err.find("CRC"), std::string::npos) << view.err;
  const ProcessOutcome extract = List({"--extract", "out", "crc.zip"});
  EXPECT_EQ(extract.status, 1);
  EXPECT_NE(extract.err.find("crc.zip/A.d64: "), std::string::npos) << extract.err;
  EXPECT_FALSE(fs::exists("out/crc"));

  // Members named by path: one that is no image, one that is not there, an
  // archive inside, an archive of more than one image for --view.
  Shell("cd plain && zip -q -X ../pack.zip A.d64 sub/B.d64 readme.txt && zip -q -X ../pack.zip stored.zip -j ../stored.zip");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } named[] = {
      {{"pack.zip/readme.txt"}, "pack.zip/readme.txt: not a disk image\n"},
      {{"pack.zip/C.d64"}, "pack.zip/C.d64: no such member in the archive\n"},
      {{"pack.zip/stored.zip"}, "pack.zip/stored.zip: an archive inside an archive, not opened\n"},
      {{"--view", "1", "pack.zip/readme.txt"}, "pack.zip/readme.txt: not a disk image\n"},
      {{"--view", "1", "pack.zip"}, "pack.zip: holds more than one image: name one as ARCHIVE/MEMBER\n"},
      {{"--extract", "x", "pack.zip/readme.txt"}, "pack.zip/readme.txt: not a disk image\n"},
  };
  for (const auto& n : named) {
    const ProcessOutcome r = List(n.args);
    EXPECT_EQ(r.status, 1) << n.args.back();
    EXPECT_EQ(r.err, n.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
