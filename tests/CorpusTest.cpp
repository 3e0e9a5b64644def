// Real images from public projects, each with the listing an established
// disk tool gives of it (tests/Corpus.h: where it is, and what its absence means).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/C64Listing.h"
#include "image/ShowImage.h"
#include "tests/Corpus.h"
#include "tests/RecordingSurface.h"

namespace fs = std::filesystem;

namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

struct Reference {
  std::string caption;
  unsigned blocksFree = 0;
  std::vector<std::string> lines;
};

// The reference rows in the viewer's line format.
Reference ReadReference(const fs::path& tsv) {
  Reference ref;
  std::ifstream in(tsv);
  for (std::string row; std::getline(in, row);) {
    auto f = Split(row);
    if (f.empty()) continue;
    if (f[0] == "#header") {
      ref.caption = " \"" + FromHex(f[1]) + "\"  " + FromHex(f[2]);
      ref.blocksFree = static_cast<unsigned>(std::stoul(f[3]));
    } else if (f[0][0] != '#') {
      std::string size = f[0];
      while (size.size() < 3) size.insert(0, " ");
      std::string type = f[2];
      for (auto& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const char* mark = f[3] == "1" ? "<" : f[4] == "0" ? "*" : " ";
      ref.lines.push_back(size + "  \"" + FromHex(f[1]) + "\"  " + type + mark);
    }
  }
  return ref;
}

TEST(Corpus, EveryImageListsAsTheReferenceReadsIt) {
  const fs::path dir = CorpusDir();
  SK_NEEDS_CORPUS_IMAGES();
  int images = 0;
  for (const auto& item : fs::directory_iterator(dir / "images")) {
    if (item.path().extension() != ".d64") continue;
    const std::string stem = item.path().stem().string();
    SCOPED_TRACE(stem);
    const Reference ref = ReadReference(dir / "reference" / (stem + ".tsv"));
    RecordingSurface surface;
    ASSERT_NO_THROW(ShowImage(surface, item.path().string()));
    EXPECT_EQ(surface.Caption, ref.caption);
    ASSERT_EQ(surface.Disks, 1);
    EXPECT_EQ(surface.Shown.BlocksFree(), ref.blocksFree);
    EXPECT_EQ(surface.Shown.entries.size(), surface.Lines.size());
    // The C64's listing: the header, a line per listed entry, and the free
    // blocks the reference counts.
    const std::vector<C64Line> listing = C64Listing(surface.Shown, CharSet::UpperGraphics);
    ASSERT_EQ(listing.size(), surface.Lines.size() + 2);
    std::string last;
    AppendC64LineUtf8(last, listing.back());
    EXPECT_EQ(last.substr(0, last.find_last_not_of(' ') + 1), std::to_string(ref.blocksFree) + " BLOCKS FREE.");

    // The reference has no row for a type byte it cannot name.
    std::vector<std::string> named;
    for (const auto& line : surface.Lines)
      if (line.find("\"  \?\?\?") == std::string::npos) named.push_back(line);
    if (stem == "dirarter_all_chars_test") {
      // Its chain ends in 0/0: the tool stops there, while the link's sector
      // number leads on to sector 0 and the entries its bytes make.
      ASSERT_GE(named.size(), ref.lines.size());
      named.resize(ref.lines.size());
    }
    EXPECT_EQ(named, ref.lines);
    ++images;
  }
  EXPECT_GT(images, 0);
}

}  // namespace
