// The sorted image list, alone and filled from a real folder listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "browse/ImageNames.h"
#include "rtl/Folder.h"
#include "tests/ImageBuilder.h"

namespace {

std::string Lower(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::vector<std::string> Names(const ImageNameList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.Name(i));
  return names;
}

using V = std::vector<std::string>;

TEST(ImageNames, SortsWithoutCaseAndKeepsTheFirstOfEqualNames) {
  ImageNameList list;
  list.AddAll({"c.D64", "B.d64", "a.d64", "A.D64", "b.D64"}, Lower);
  EXPECT_EQ(Names(list), (V{"a.d64", "B.d64", "c.D64"}));

  // A later listing never replaces a name already present.
  list.AddAll({"C.d64", "d.d64", "D.D64"}, Lower);
  EXPECT_EQ(Names(list), (V{"a.d64", "B.d64", "c.D64", "d.d64"}));

  list.Add("b.D64", Lower);
  list.Add("0.d64", Lower);
  list.Add("bb.d64", Lower);
  EXPECT_EQ(Names(list), (V{"0.d64", "a.d64", "B.d64", "bb.d64", "c.D64", "d.d64"}));

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Find("a.d64", Lower), -1);
}

TEST(ImageNames, AListingMergesIntoWhatIsThere) {
  const struct {
    V present;  // added one by one before
    V listing;
    V merged;
  } cases[] = {
      // Runs of each side, all before, all after.
      {{"b", "c", "f", "g"}, {"h", "a", "e", "d"}, {"a", "b", "c", "d", "e", "f", "g", "h"}},
      {{"x", "y"}, {"b", "a"}, {"a", "b", "x", "y"}},
      {{"a"}, {"z", "y"}, {"a", "y", "z"}},
      // An equal key present keeps the old name; of equal names in the
      // listing the first one counts; both at once.
      {{"B", "d"}, {"b", "D", "c"}, {"B", "c", "d"}},
      {{"m"}, {"x", "X", "a", "A", "x"}, {"a", "m", "x"}},
      {{"c", "E"}, {"e", "d", "D", "E", "f", "C", "cc"}, {"c", "cc", "d", "E", "f"}},
      // Equal to the first and to the last name present; nothing to add.
      {{"a", "z"}, {"Z", "zz", "A"}, {"a", "z", "zz"}},
      {{"a", "b"}, {}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    ImageNameList list;
    for (const auto& name : c.present) list.Add(name, Lower);
    list.AddAll(c.listing, Lower);
    SCOPED_TRACE(::testing::PrintToString(c.listing));
    EXPECT_EQ(Names(list), c.merged);
    for (std::size_t i = 0; i < c.merged.size(); ++i)
      EXPECT_EQ(list.Find(c.merged[i], Lower), static_cast<std::ptrdiff_t>(i)) << c.merged[i];
  }
}

TEST(ImageNames, FindGivesThePositionOrMinusOne) {
  ImageNameList list;
  EXPECT_EQ(list.Find("a.d64", Lower), -1);
  list.AddAll({"b.d64", "D.d64", "f.d64"}, Lower);
  const struct {
    const char* name;
    std::ptrdiff_t position;
  } cases[] = {
      {"b.d64", 0}, {"B.D64", 0}, {"d.D64", 1}, {"f.d64", 2},  // hits, in either case
      {"a.d64", -1}, {"c.d64", -1}, {"g.d64", -1}, {"", -1},    // before, between, after, empty
      {"b.d6", -1}, {"b.d64 ", -1},                            // a prefix, a longer name
  };
  for (const auto& c : cases) EXPECT_EQ(list.Find(c.name, Lower), c.position) << '"' << c.name << '"';
}

TEST(ImageNames, AWholeLargeListingIsSortedAndDeduplicated) {
  // Shuffled names, every tenth also present in upper case after it.
  constexpr int count = 100000;
  std::vector<std::string> names;
  char buf[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "disk%06d.d64", i);
    names.push_back(buf);
  }
  std::mt19937 random(7);
  std::shuffle(names.begin(), names.end(), random);
  std::vector<std::string> listing = names;
  for (int i = 0; i < count; i += 10) {
    std::snprintf(buf, sizeof buf, "DISK%06d.D64", i);
    listing.push_back(buf);
  }

  ImageNameList list;
  list.AddAll(listing, Lower);
  ASSERT_EQ(list.Count(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < list.Count(); ++i) {
    std::snprintf(buf, sizeof buf, "disk%06zu.d64", i);
    ASSERT_EQ(list.Name(i), buf);
  }
  for (int i = 0; i < count; i += 997) {
    std::snprintf(buf, sizeof buf, "DISK%06d.d64", i);
    EXPECT_EQ(list.Find(buf, Lower), i);
  }
}

// A listing handed over a batch at a time, each sorted as it comes and merged
// with the runs before it, gives what the whole listing sorted at once gives:
// the same order, and of equal names the first listed, across batches too.
TEST(ImageNames, AListingInBatchesEqualsTheListingSortedAtOnce) {
  std::mt19937 random(1541);
  std::vector<std::string> listing;
  char buf[32];
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(buf, sizeof buf, "%s%03u.d64", random() % 2 ? "Disk" : "disk", static_cast<unsigned>(random() % 1200));
    listing.push_back(buf);  // about four of each name, in either case
  }
  ImageNameList whole;
  whole.AddAll(listing, Lower);
  ASSERT_LT(whole.Count(), listing.size());
  // A name present before the listing stays, in whatever case it is listed.
  const std::string present = "DISK" + listing[0].substr(4);
  const std::ptrdiff_t presentAt = whole.Find(present, Lower);

  const auto appendLower = [](const std::string& name, std::string& keys) { keys += Lower(name); };
  for (const std::size_t batch : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{1000}, listing.size()}) {
    SCOPED_TRACE(batch);
    ImageNameList::Listing batched;
    for (std::size_t at = 0; at < listing.size(); at += batch) {
      const auto end = listing.begin() + static_cast<std::ptrdiff_t>(std::min(listing.size(), at + batch));
      batched.AddBatch(std::vector<std::string>(listing.begin() + static_cast<std::ptrdiff_t>(at), end), appendLower);
    }
    ImageNameList list;
    list.Add(present, Lower);
    list.AddListing(std::move(batched));
    ASSERT_EQ(list.Count(), whole.Count());
    for (std::size_t i = 0; i < list.Count(); ++i)
      ASSERT_EQ(list.Name(i), static_cast<std::ptrdiff_t>(i) == presentAt ? present : whole.Name(i)) << i;
  }
}

// The real listing of a real folder, through the platform's own match and key.
class FolderListing : public ::testing::Test {
 protected:
  void Put(const std::string& name) { ImageBuilder().Write(dir / name, 16); }
  WorkFolder dir;
};

TEST_F(FolderListing, ListsMatchingEntriesOfEveryKindInNameOrder) {
  // Zork: Z is the last letter the key folds to lower case.
  for (const char* name : {"c.D64", "Zork.d64", "a.d64", "B.d64", "zap.D64", "notes.txt", "a.d64.bak", "d64", "x.d6"})
    Put(name);
  std::filesystem::create_directory(dir / "x.d64");
  std::filesystem::create_directory(dir / "sub");
  V expected = {"a.d64", "B.d64", "c.D64", "x.d64", "zap.D64", "Zork.d64"};
#ifndef _WIN32
  // A hidden file, and names that differ only in case, which only a
  // case-sensitive file system can hold side by side.
  Put(".hidden.d64");
  Put("Dup.d64");
  Put("DUP.D64");
  expected = {".hidden.d64", "a.d64", "B.d64", "c.D64", "Dup.d64", "x.d64", "zap.D64", "Zork.d64"};
#endif

  for (const char* pattern : {"*.d64", "*.D64"}) {
    SCOPED_TRACE(pattern);
    V found = FindFiles(pattern);
    ImageNameList list;
    list.AddAll(found, NameSortKey);
#ifndef _WIN32
    // Which of the two case twins comes first is the folder's order.
    const bool upperFirst = std::find(found.begin(), found.end(), "DUP.D64") <
                            std::find(found.begin(), found.end(), "Dup.d64");
    expected[4] = upperFirst ? "DUP.D64" : "Dup.d64";
#endif
    EXPECT_EQ(Names(list), expected);

    // In batches: the same names in the same order, two at most at a time.
    V batched;
    FindFilesInBatches(pattern, 2, [&batched](V&& batch) {
      EXPECT_TRUE(!batch.empty() && batch.size() <= 2) << batch.size();
      batched.insert(batched.end(), batch.begin(), batch.end());
    });
    EXPECT_EQ(batched, found);

    // Listing again, and adding a name in other case, adds nothing.
    list.AddAll(FindFiles(pattern), NameSortKey);
    list.Add("A.D64", NameSortKey);
    EXPECT_EQ(Names(list), expected);
    EXPECT_EQ(list.Find("C.d64", NameSortKey), std::find(expected.begin(), expected.end(), "c.D64") - expected.begin());
    EXPECT_EQ(list.Find("ZORK.D64", NameSortKey), static_cast<std::ptrdiff_t>(expected.size()) - 1);
    EXPECT_EQ(list.Find("y.d64", NameSortKey), -1);
  }
}

TEST_F(FolderListing, AnEmptyFolderListsNothing) {
  EXPECT_TRUE(FindFiles("*.d64").empty());
  Put("only.prg");
  EXPECT_TRUE(FindFiles("*.d64").empty());
}

}  // namespace
