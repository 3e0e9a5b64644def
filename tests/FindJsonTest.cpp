// The searches' --json output read back by an independent JSON parser
// (nlohmann/json): --find's object of an image is the listing's with only
// the matching entries and their numbers, --disk's the listing's own, and
// --dupes gives one object per group. Native only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/DupesTree.h"
#include "tests/ImageBuilder.h"
#include "tests/JsonLines.h"
#include "tests/Process.h"

using nlohmann::json;

namespace {

// Runs the lister as a child process and compares its JSON, once parsed, with expected values. One
// helper does the running for both tests: it checks exit status and error output, then returns the
// parsed objects for the test to index. The search test takes its expectation from a plain listing
// made by the same program, while the duplicates test holds the output against a table written out
// by hand. Failed checks in the helper don't stop the test, so callers assert the number of
// objects before indexing them.
std::vector<json> RunJson(const std::vector<std::string>& args, int status = 0) {
  const ProcessOutcome run = RunProcess(SK_LISTER, args);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.err, "");
  return ParseLines(run.out);
}

class FindJson : public ::testing::Test {
 protected:
  WorkFolder dir;
};

TEST_F(FindJson, AnImageFoundIsTheListingsObjectWithItsMatchingEntries) {
  ImageBuilder tools;
  tools.Name("TOOLBOX").Entry(1, 0, 0x82, "TOOLS", 4).Entry(1, 1, 0x81, "\xD4\x4F\x4F\x4C\x53", 1);
  tools.Entry(1, 2, 0x82, "GAME", 30).Entry(1, 3, 0x83, "TOOLKIT", 2);
  tools.Write("tools.d64");
  ImageBuilder().Name("GAMES").Entry(1, 0, 0x82, "GAME", 3).Write("games.d64");

  // Listing and search run with the same form options, since the form affects how names are
  // written and the objects are compared whole.
  for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{{}, {"--petscii", "--lower"}}) {
    SCOPED_TRACE(form.empty() ? "utf8" : "petscii");
    std::vector<std::string> list = form;
    list.insert(list.end(), {"--json", "tools.d64"});
    const std::vector<json> listed = RunJson(list);
    ASSERT_EQ(listed.size(), 1u);
    json expected = listed[0];
    // Places in the array count from 0 but entry numbers from 1: GAME, at place 2, drops out, so
    // places 0, 1 and 3 become entries 1, 2 and 4. Every other field stays as listed and must
    // match too.
    expected["entries"] = json::array({listed[0]["entries"][0], listed[0]["entries"][1], listed[0]["entries"][3]});
    expected["entry_numbers"] = {1, 2, 4};

    std::vector<std::string> find = form;
    find.insert(find.end(), {"--json", "--find", "tool*", "games.d64", "tools.d64"});
    const std::vector<json> found = RunJson(find);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], expected);

    // By disk name: the listing's object as it is.
    std::vector<std::string> disk = form;
    disk.insert(disk.end(), {"--json", "--disk", "toolbox", "games.d64", "tools.d64"});
    // Comparing the whole vectors also proves that games.d64 adds no object and that no
    // entry_numbers field appears unless the listing has one.
    EXPECT_EQ(RunJson(disk), listed);
  }
  EXPECT_TRUE(RunJson({"--json", "--find", "none", "tools.d64"}, 1).empty());
}

TEST_F(FindJson, DupesGiveOneObjectPerGroupLargestFirst) {
  MakeDupesTree();
  const std::vector<json> groups = RunJson({"--json", "-r", "--dupes", "dupes"});
  ASSERT_EQ(groups.size(), 5u);
  const auto paths = [](const json& group) {
    std::vector<std::string> p;
    for (const json& image : group["images"]) p.push_back(image["path"]);
    return p;
  };
  EXPECT_EQ(groups[0]["group"], "identical_images");
  EXPECT_EQ(groups[0]["count"], 2);
  EXPECT_EQ(groups[0]["bytes"], 174848);
  EXPECT_EQ(paths(groups[0]), (std::vector<std::string>{"dupes/a.d64", "dupes/b.d64"}));
  EXPECT_EQ(groups[1]["group"], "same_files");
  EXPECT_EQ(groups[1]["count"], 5);
  // Asked through contains, because operator[] on a const json must not be given a missing key.
  EXPECT_FALSE(groups[1].contains("bytes"));
  EXPECT_EQ(paths(groups[1]),
            (std::vector<std::string>{"dupes/a.d64", "dupes/b.d64", "dupes/c.d64", "dupes/d.d64", "dupes/e.d64"}));

  // Rows stand in the order the groups must come out, and names runs parallel to members. In e.d64
  // the two files have swapped places, hence its entry 2 among the GAME files and 1 among the
  // NOTES.
  const struct {
    std::size_t count, bytes;
    std::vector<std::pair<std::string, int>> members;
    std::vector<std::string> names;
    const char* type;
    int typeByte;
  } files[] = {
      {5, kGameBytes, {{"dupes/a.d64", 1}, {"dupes/b.d64", 1}, {"dupes/c.d64", 1}, {"dupes/d.d64", 1}, {"dupes/e.d64", 2}},
       {"GAME", "GAME", "GAME", "GAME", "GAME"}, "prg", 0x82},
      {5, kNotesBytes, {{"dupes/a.d64", 2}, {"dupes/b.d64", 2}, {"dupes/c.d64", 2}, {"dupes/d.d64", 2}, {"dupes/e.d64", 1}},
       {"NOTES", "NOTES", "NOTES", "NOTES", "NOTES"}, "seq", 0x81},
      {3, kToolBytes, {{"dupes/more/x.d64", 1}, {"dupes/more/y.d64", 1}, {"dupes/more/z.d64", 2}},
       {"TOOL", "TOOL V2", "TOOLKIT"}, "prg", 0x82},
  };
  for (std::size_t g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    // The two image groups come first, so file groups start at index 2.
    const json& group = groups[2 + g];
    EXPECT_EQ(group["group"], "identical_files");
    EXPECT_EQ(group["count"], files[g].count);
    EXPECT_EQ(group["bytes"], files[g].bytes);
    ASSERT_EQ(group["files"].size(), files[g].members.size());
    for (std::size_t k = 0; k < files[g].members.size(); ++k) {
      const json& f = group["files"][k];
      EXPECT_EQ(f["path"], files[g].members[k].first);
      EXPECT_EQ(f["entry"], files[g].members[k].second);
      std::string name = files[g].names[k];
      // Names are filled with spaces to 16 characters: "TOOL V2" has 7 and gets 9.
      EXPECT_EQ(f["name"], name + std::string(16 - name.size(), ' '));
      std::string hex;
      for (char c : PaddedName(name)) {
        static const char digits[] = "0123456789abcdef";
        // Without the cast, a byte above 0x7F could be negative where char is signed, and so would
        // the index.
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[c & 15];
      }
      EXPECT_EQ(f["name_hex"], hex);
      EXPECT_EQ(f["type"], files[g].type);
      EXPECT_EQ(f["type_byte"], files[g].typeByte);
      // Rounds up to blocks of 254 bytes: 254 bytes give 1, 255 give 2.
      EXPECT_EQ(f["blocks"], (files[g].bytes + 253) / 254);
    }
  }
  // The C64's lower/upper-case set for the names, the same groups.
  const std::vector<json> lower = RunJson({"--json", "--petscii", "--lower", "-r", "--dupes=files", "dupes"});
  // With =files the image groups are gone, so the TOOL group moves from index 4 to 2.
  ASSERT_EQ(lower.size(), 3u);
  EXPECT_EQ(lower[2]["files"][1]["name"], "tool v2         ");
}

}  // namespace
