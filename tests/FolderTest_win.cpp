// The Windows folder listing and name key against the system itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "browse/ImageNames.h"
#include "rtl/Folder.h"
#include "tests/ImageBuilder.h"

namespace {

// The list orders by key, so the key must order as the locale compares.
TEST(NameSortKey, OrdersAsTheLocaleComparesWithoutCase) {
  const std::vector<std::string> names = {
      "a.d64", "A.D64", "B.d64", "c.D64", "Z.d64", "zz.d64", "0.d64", "9.d64", "10.d64", "1a.d64",
      "a-b.d64", "ab.d64", "a'b.d64", "a b.d64", "a_b.d64", "a.b.d64", "a~b.d64", "co-op.d64",
      "coop.d64", "co'op.d64", "Co-Op.D64", "-x.d64", "'x.d64", "x-.d64", "!.d64", "#1.d64", "(1).d64",
      "[a].d64", "{a}.d64", "$.d64", "+.d64", "=.d64", "@.d64", "^.d64", "\xC0.d64", "\xE0.d64",
      "\xC1" "b.d64", "\xE1" "b.d64", "\xC9t\xE9.d64", "ete.d64", "\xE9t\xE9.d64", "\xC4rger.d64",
      "Arger.d64", "\xDF.d64", "ss.d64", "\xD6l.d64", "\xF6l.d64", "\xFF.d64", "y.d64", "\xD1" "a.d64",
      "na.d64", "\xE6.d64", "ae.d64", "\xF8.d64", "\xA0x.d64", "x.d64", "x.D64 ", "x.d64.d64", "x.d6",
  };
  const auto sign = [](int c) { return c < 0 ? CSTR_LESS_THAN : c > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL; };
  for (const auto& a : names) {
    const std::string ka = NameSortKey(a);
    for (const auto& b : names) {
      const int locale = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                        b.data(), static_cast<int>(b.size()));
      ASSERT_NE(locale, 0);
      EXPECT_EQ(sign(ka.compare(NameSortKey(b))), locale) << '"' << a << "\" vs \"" << b << '"';
    }
  }
}

class WinFolder : public ::testing::Test {
 protected:
  // Read-only, hidden and system entries must be plain again to be removed.
  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  WorkFolder dir;
};

TEST_F(WinFolder, ListsEntriesWhateverTheirAttributes) {
  const struct {
    const char* name;
    DWORD attributes;
    bool folder;
  } entries[] = {
      {"plain.d64", FILE_ATTRIBUTE_NORMAL, false},
      {"hidden.d64", FILE_ATTRIBUTE_HIDDEN, false},
      {"system.d64", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, false},
      {"locked.D64", FILE_ATTRIBUTE_READONLY, false},
      {"folder.d64", FILE_ATTRIBUTE_DIRECTORY, true},
      {"hidden folder.d64", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, true},
      {"other.prg", FILE_ATTRIBUTE_HIDDEN, false},
  };
  for (const auto& e : entries) {
    const auto path = dir / e.name;
    if (e.folder)
      std::filesystem::create_directory(path);
    else
      ImageBuilder().Write(path, 16);
    ASSERT_TRUE(SetFileAttributesA(path.string().c_str(), e.attributes)) << e.name;
  }
  ImageNameList list;
  list.AddAll(FindFiles("*.d64"), NameSortKey);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list.Name(i));
  EXPECT_EQ(names, (std::vector<std::string>{"folder.d64", "hidden folder.d64", "hidden.d64", "locked.D64",
                                             "plain.d64", "system.d64"}));
}

}  // namespace
