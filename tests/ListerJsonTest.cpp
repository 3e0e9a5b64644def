// The lister's --json output read back by an independent JSON parser
// (nlohmann/json), never compared as strings: the fields of every damage
// the reader's own tests use, the text forms, and validity for every image
// of the corpus and for random directories. Native only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "image/DisplayText.h"
#include "image/Petscii.h"
#include "image/ShowImage.h"
#include "tests/Corpus.h"
#include "tests/ImageBuilder.h"
#include "tests/JsonLines.h"
#include "tests/Process.h"
#include "tests/RecordingSurface.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::size_t kTrack18 = 91392;

ProcessOutcome RunLister(const std::vector<std::string>& args) { return RunProcess(SK_LISTER, args); }

// --- The model of an entry's fields --------------------------------------

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < n; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  return hex;
}

// The entry at `e` as the object should hold it, its name given as text.
json ModelEntry(const std::uint8_t* e, const std::string& name) {
  static const char* const kinds[8] = {"del", "seq", "prg", "usr", "rel", "???", "???", "???"};
  return json{{"blocks", e[30] + 256 * e[31]}, {"name", name},
              {"type", kinds[e[2] & 7]},       {"locked", (e[2] & 0x40) != 0},
              {"closed", (e[2] & 0x80) != 0},   {"track", e[3]},
              {"sector", e[4]},                 {"type_byte", e[2]},
              {"name_hex", Hex(e + 5, 16)}};
}

const std::uint8_t* EntryAt(ImageBuilder& image, std::uint8_t sector, int slot) {
  return image.Bytes().data() + kTrack18 + 256 * sector + 32 * slot;
}

class ListerJson : public ::testing::Test {
 protected:
  WorkFolder dir;
};

// The damage cases of the reader's tests, each with what the window would
// keep: the entries that arrived whole, and the error box's text.
TEST_F(ListerJson, FieldsOfEveryDamageAsTheWindowKeepsThem) {
  struct Case {
    std::string file;
    ImageBuilder image;
    std::size_t length = SIZE_MAX;              // of the file written; 0: no file at all
    std::vector<std::pair<int, int>> entries;   // (sector, slot) of the entries listed, in order
    std::vector<std::string> names;             // their names as text
    bool header = true;
    const char* error = nullptr;
  };
  std::vector<Case> cases;
  const std::string fill14(14, ' ');
  {
    // Every kind of type byte: closed, locked, never closed, the types the
    // drive mends to "???"; names with characters JSON must escape.
    Case c;
    c.file = "types.d64";
    c.image.Name("TYPES").Chain({1}).BlankBam();
    c.image.Entry(1, 0, 0x82, "GAME", 17).Entry(1, 1, 0xC1, "NOTES", 2).Entry(1, 2, 0x02, "OPEN", 1000);
    c.image.Entry(1, 3, 0x85, "Q\"B\\", 0).Entry(1, 4, 0x47, std::string("\x01\x7F", 2), 65535);
    c.image.Entry(1, 6, 0xC4, "REL", 3);
    c.entries = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 6}};
    c.names = {"GAME" + std::string(12, ' '), "NOTES" + std::string(11, ' '), "OPEN" + std::string(12, ' '),
               "Q\"B\\" + std::string(12, ' '), "\u2401\u2421" + fill14, "REL" + std::string(13, ' ')};
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.file = "cut.d64";
    c.image.Name("CUT").Entry(1, 0, 0x81, "WHOLE", 1).Entry(1, 1, 0x81, "ALSO", 2).Entry(1, 5, 0x81, "LOST", 3);
    c.length = kTrack18 + 256 + 3 * 32 + 10;  // three entries arrive whole
    c.entries = {{1, 0}, {1, 1}};
    c.names = {"WHOLE" + std::string(11, ' '), "ALSO" + std::string(12, ' ')};
    c.error = "Read beyond end of file.";
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.file = "short.d64";
    c.image.Name("SHORT").Entry(1, 0, 0x81, "NEVER", 1);
    c.length = kTrack18 + 0xA2 + 4;  // the header's last byte is missing
    c.header = false;
    c.error = "Read beyond end of file.";
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.file = "missing.d64";
    c.length = 0;
    c.header = false;
    c.error = "File not found.";
    cases.push_back(std::move(c));
  }
  {
    // A chain that loops back ends there; each sector is listed once.
    Case c;
    c.file = "loop.d64";
    c.image.Name("LOOP").Link(1, 18, 4).Link(4, 18, 1);
    c.image.Entry(1, 0, 0x82, "FIRST", 1).Entry(4, 0, 0x82, "SECOND", 2);
    c.entries = {{1, 0}, {4, 0}};
    c.names = {"FIRST" + std::string(11, ' '), "SECOND" + std::string(10, ' ')};
    cases.push_back(std::move(c));
  }
  {
    // A link past the end of a file of only 18 tracks.
    Case c;
    c.file = "far.d64";
    c.image.Name("FAR").Chain({1, 19});
    c.image.Entry(1, 0, 0x82, "HERE", 1);
    c.length = kTrack18 + 19 * 256;
    c.entries = {{1, 0}};
    c.names = {"HERE" + std::string(12, ' ')};
    c.error = "Read beyond end of file.";
    cases.push_back(std::move(c));
  }
  {
    Case c;
    c.file = "empty.d64";
    c.image.Name("").Id(std::string("\x00\x01\"\\\xA0", 5));
    cases.push_back(std::move(c));
  }

  std::vector<std::string> args = {"--json"};
  for (Case& c : cases) {
    if (c.length > 0) c.image.Write(c.file, c.length);
    args.push_back(c.file);
  }
  const ProcessOutcome run = RunLister(args);
  EXPECT_EQ(run.status, 1);
  const std::vector<json> objects = ParseLines(run.out);
  ASSERT_EQ(objects.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Case& c = cases[i];
    SCOPED_TRACE(c.file);
    const json& o = objects[i];
    ASSERT_TRUE(o.is_object());
    EXPECT_EQ(o.size(), 10u);
    EXPECT_EQ(o["format"], "d64");
    EXPECT_EQ(o["path"], c.file);
    EXPECT_TRUE(o["archive"].is_null() && o["member"].is_null());  // a plain file
    if (c.header) {
      const std::uint8_t* header = c.image.Bytes().data() + kTrack18;
      std::string name(reinterpret_cast<const char*>(header + 0x90), 16);
      for (char& ch : name)
        if (ch == '\xA0') ch = ' ';
      EXPECT_EQ(o["disk_name"], name);
      EXPECT_EQ(o["caption"].get<std::string>(), " \"" + name + "\"  " + o["disk_id"].get<std::string>());
      // The BAM's counts but track 18's, whatever the directory says.
      unsigned free = 0;
      for (int t = 1; t <= 35; ++t) free += t == 18 ? 0 : header[4 * t];
      EXPECT_EQ(o["blocks_free"], free);
    } else {
      EXPECT_TRUE(o["blocks_free"].is_null());
      EXPECT_TRUE(o["disk_name"].is_null());
      EXPECT_TRUE(o["disk_id"].is_null());
      EXPECT_TRUE(o["caption"].is_null());
    }
    json entries = json::array();
    for (std::size_t k = 0; k < c.entries.size(); ++k)
      entries.push_back(ModelEntry(EntryAt(c.image, static_cast<std::uint8_t>(c.entries[k].first), c.entries[k].second),
                                   c.names[k]));
    EXPECT_EQ(o["entries"], entries);
    if (c.error)
      EXPECT_EQ(o["error"], c.error);
    else
      EXPECT_TRUE(o["error"].is_null());
  }
  EXPECT_EQ(objects[0]["blocks_free"], 664);
  EXPECT_EQ(objects[1]["disk_id"], "AB 2A");
  EXPECT_EQ(objects.back()["disk_id"], " \u2401\"\\ ");  // zero byte, control, quote, backslash, fill
}

TEST_F(ListerJson, PetsciiTextFieldsAndPathsOfEveryKind) {
  ImageBuilder image;
  image.Name("\x5C\x5E\x5F").Entry(1, 0, 0xC2, "\xC1\xD3\xD8\xDA\xA1\xA2", 7);
  image.Write("art.d64");
  fs::create_directory("dir");
  image.Write("dir/q\"b\\s\x01.d64");  // a name with what JSON must escape
  image.Write("dir/\xE9t\xE9.d64");     // a name that is no UTF-8
  const ProcessOutcome run = RunLister({"--json", "--petscii", "art.d64", "dir"});
  EXPECT_EQ(run.status, 0);
  const std::vector<json> objects = ParseLines(run.out);
  ASSERT_EQ(objects.size(), 3u);
  const json& art = objects[0];
  EXPECT_EQ(art["disk_name"], "£↑←" + std::string(13, ' '));
  EXPECT_EQ(art["disk_id"], "AB 2A");
  EXPECT_EQ(art["caption"], " \"£↑←" + std::string(13, ' ') + "\"  AB 2A");
  EXPECT_EQ(art["entries"][0]["name"], "♠♥♣♦▌▄" + std::string(10, ' '));
  EXPECT_EQ(art["entries"][0]["name_hex"], "c1d3d8daa1a2a0a0a0a0a0a0a0a0a0a0");
  // The paths: escaped exactly, and bytes that are no UTF-8 as U+FFFD.
  std::vector<std::string> paths = {objects[1]["path"], objects[2]["path"]};
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"dir/q\"b\\s\x01.d64", "dir/\uFFFDt\uFFFD.d64"}));
  // Without --petscii the same name is code page 1250.
  const std::vector<json> plain = ParseLines(RunLister({"--json", "art.d64"}).out);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0]["disk_name"], "\\^_" + std::string(13, ' '));
  // --lower: the lower/upper-case set, for --c64 as for --petscii.
  for (const char* form : {"--petscii", "--c64"}) {
    const std::vector<json> lower = ParseLines(RunLister({"--json", form, "--lower", "art.d64"}).out);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0]["entries"][0]["name"], "ASXZ▌▄" + std::string(10, ' '));
    EXPECT_EQ(lower[0]["disk_id"], "ab 2a");
  }
}

// Paths of every kind of UTF-8 and of what is none: the text the parser
// reads back, and the bytes as "path_hex" only where the text is not all of
// them. C1 and bidirectional controls and DEL are escaped, never raw.
TEST_F(ListerJson, PathsAtTheEdgesOfUtf8) {
  const struct {
    std::string path, text;
    bool hex;
  } cases[] = {
      {"\xF0\x90\x80\x80.d64", "\U00010000.d64", false},  // the first character beyond 16 bits
      {"\xF4\x8F\xBF\xBF.d64", "\U0010FFFF.d64", false},
      {"\xC2\x9B\xE2\x80\xAE\x7F.d64", "\u009B\u202E\x7F.d64", false},
      {"\xED\xA0\x80.d64", "\uFFFD\uFFFD\uFFFD.d64", true},  // a lone surrogate, as Windows names may hold
      {"\xED\xBF\xBF.d64", "\uFFFD\uFFFD\uFFFD.d64", true},
      {"\xF0\x8F\xBF\xBF.d64", "\uFFFD\uFFFD\uFFFD\uFFFD.d64", true},  // overlong
      {"\xE2\x82.d64", "\uFFFD\uFFFD.d64", true},                       // cut short
  };
  std::vector<std::string> args = {"--json"};
  for (const auto& c : cases) args.push_back(c.path);
  const ProcessOutcome run = RunLister(args);
  EXPECT_EQ(run.status, 1);  // none of them exists
  for (const char* raw : {"\xC2\x9B", "\xE2\x80\xAE", "\x7F"}) EXPECT_EQ(run.out.find(raw), std::string::npos);
  EXPECT_NE(run.out.find("\\u009b\\u202e\\u007f"), std::string::npos);
  const std::vector<json> objects = ParseLines(run.out);
  ASSERT_EQ(objects.size(), std::size(cases));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(objects[i]["path"], cases[i].text);
    if (cases[i].hex)
      EXPECT_EQ(objects[i]["path_hex"], Hex(reinterpret_cast<const std::uint8_t*>(cases[i].path.data()), cases[i].path.size()));
    else
      EXPECT_FALSE(objects[i].contains("path_hex"));
  }
}

// Every corpus image, in both text forms: one valid object per image whose
// entries are the lines the window shows.
TEST_F(ListerJson, EveryCorpusImageGivesValidJson) {
  SK_NEEDS_CORPUS_IMAGES();
  const fs::path images = CorpusDir() / "images";
  std::size_t count = 0;
  for (const auto& item : fs::directory_iterator(images)) count += item.path().extension() == ".d64";
  for (const char* form : {"--utf8", "--petscii"}) {
    SCOPED_TRACE(form);
    const ProcessOutcome run = RunLister({"--json", form, images.string()});
    EXPECT_EQ(run.status, 0);
    const std::vector<json> objects = ParseLines(run.out);
    ASSERT_EQ(objects.size(), count);
    for (const json& o : objects) {
      SCOPED_TRACE(o["path"].dump());
      RecordingSurface surface;
      ASSERT_NO_THROW(ShowImage(surface, o["path"].get<std::string>()));
      ASSERT_EQ(o["entries"].size(), surface.Lines.size());
      for (std::size_t i = 0; i < surface.Lines.size(); ++i) {
        EXPECT_EQ(o["entries"][i]["blocks"], std::stoi(surface.Lines[i]));  // the line starts with the size
        EXPECT_EQ(o["entries"][i]["name_hex"].get<std::string>().size(), 32u);
      }
      EXPECT_TRUE(o["error"].is_null());
    }
  }
}

// Directories of random bytes: whatever their names hold, every line is
// one valid JSON object.
TEST_F(ListerJson, RandomDirectoriesGiveValidJson) {
  std::uint32_t x = 2463534242u;
  std::vector<std::string> args = {"--json", "--petscii"};
  std::vector<std::string> plain = {"--json"};
  for (int i = 0; i < 40; ++i) {
    ImageBuilder image;
    std::uint8_t* track18 = image.Bytes().data() + kTrack18;
    for (std::size_t k = 0; k < 19 * 256; ++k) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      track18[k] = static_cast<std::uint8_t>(x >> 11);
    }
    const std::string name = "random" + std::to_string(i) + ".d64";
    image.Write(name);
    args.push_back(name);
    plain.push_back(name);
  }
  for (const auto& a : {args, plain}) {
    const ProcessOutcome run = RunLister(a);
    const std::vector<json> objects = ParseLines(run.out);
    EXPECT_EQ(objects.size(), 40u);
    for (const json& o : objects) EXPECT_TRUE(o.is_object() && o["entries"].is_array());
  }
}

// The directories of RandomDirectory, whose names are mostly of bytes that
// stand for themselves and sometimes hold what JSON escapes, in every form:
// each object's fields as the model has them.
TEST_F(ListerJson, RandomDirectoriesHoldTheModelsFields) {
  constexpr std::uint32_t kImages = 30;
  std::vector<ImageBuilder> images;
  std::vector<std::string> files;
  for (std::uint32_t seed = 1; seed <= kImages; ++seed) {
    images.push_back(RandomDirectory(1000 + seed));
    files.push_back("random" + std::to_string(seed) + ".d64");
    images.back().Write(files.back());
  }
  const struct {
    std::vector<std::string> options;
    std::string (*text)(std::string_view);
  } forms[] = {
      {{"--json"}, [](std::string_view b) { return Cp1250ToUtf8(b); }},
      {{"--json", "--petscii"}, [](std::string_view b) { return PetsciiToUtf8(b, CharSet::UpperGraphics); }},
      {{"--json", "--c64", "--lower"}, [](std::string_view b) { return PetsciiToUtf8(b, CharSet::LowerUpper); }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.options.back());
    std::vector<std::string> args = form.options;
    args.insert(args.end(), files.begin(), files.end());
    const ProcessOutcome run = RunLister(args);
    EXPECT_EQ(run.status, 0);
    const std::vector<json> objects = ParseLines(run.out);
    ASSERT_EQ(objects.size(), kImages);
    for (std::uint32_t i = 0; i < kImages; ++i) {
      SCOPED_TRACE(files[i]);
      const std::uint8_t* t = images[i].Bytes().data() + kTrack18;
      const std::string name(reinterpret_cast<const char*>(t) + 0x90, 16), id(reinterpret_cast<const char*>(t) + 0xA2, 5);
      unsigned free = 0;
      for (int track = 1; track <= 35; ++track) free += track == 18 ? 0 : t[4 * track];
      // The chain from sector 1 to the link 0/255 (a random directory has
      // no loop), its used slots in order.
      json entries = json::array();
      for (unsigned s = 1;; s = t[256 * s + 1]) {
        for (int slot = 0; slot < 8; ++slot) {
          const std::uint8_t* e = t + 256 * s + 32 * slot;
          if (e[2] != 0) entries.push_back(ModelEntry(e, form.text({reinterpret_cast<const char*>(e) + 5, 16})));
        }
        if (t[256 * s] == 0) break;
      }
      const json& o = objects[i];
      EXPECT_EQ(o["path"], files[i]);
      EXPECT_EQ(o["disk_name"], form.text(name));
      EXPECT_EQ(o["disk_id"], form.text(id));
      EXPECT_EQ(o["caption"], form.text(" \"" + name + "\"  " + id));
      EXPECT_EQ(o["blocks_free"], free);
      EXPECT_EQ(o["entries"], entries);
      EXPECT_TRUE(o["error"].is_null());
    }
  }
}

}  // namespace
