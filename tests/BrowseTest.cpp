// Start-up from the command line, Open, Next and Back, driven through a fake
// platform. Images are real files (ShowImage opens them); folders are named
// by the texts the logic changes to, each mapped by the fake either to a real
// folder it then really enters or to a listing of names only.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "archive/MemberSource.h"
#include "browse/Browse.h"
#include "browse/FolderSearch.h"
#include "image/DiskFile.h"
#include "image/ImageFile.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"
#include "tests/WindowArchives.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

const std::string StartFolder = "<start>";

// count names made by a printf format from the numbers, the highest first,
// so that a listing gives them out of order.
V NumberedNames(int count, const char* format) {
  V names;
  char name[32];
  for (int i = count - 1; i >= 0; --i) {
    std::snprintf(name, sizeof name, format, i);
    names.push_back(name);
  }
  return names;
}

struct FakeFolder {
  fs::path real;                // entered for real when not empty
  std::optional<V> names;       // the listing; without it the real folder is listed
};

class FakePlatform : public BrowsePlatform, public ListingPlatform {
 public:
  ListingPlatform& Listing() override { return *this; }
  ViewerSurface& Surface() override { return surface; }
  // The whole listing in one batch.
  void FindFilesInBatches(const std::string& folder, const std::string& pattern, const NameBatch& each) override {
    each(FindFiles(folder, pattern));
  }
  // The folder named by its text (the start folder by the text that
  // CurrentDirectory gives for it), or the current one when none is named;
  // a real one is listed by its path, wherever the current directory is.
  virtual V FindFiles(const std::string& folder, const std::string& pattern) {
    const std::string listed = folder.empty() ? current : !startText.empty() && folder == startText ? StartFolder : folder;
    patterns.push_back(pattern);
    listings.push_back(listed);
    auto it = folders.find(listed);
    if (it != folders.end() && it->second.names) return *it->second.names;
    if (it != folders.end() && !it->second.real.empty()) return ::FindFiles(JoinFolderPath(it->second.real.string(), pattern));
    return ::FindFiles(pattern);
  }
  void ChangeDirectory(const std::string& dir) override {
    changes.push_back(dir);
    auto it = folders.find(dir);
    if (it == folders.end()) throw EInOutError(ioFileNotFound);
    current = dir;
    if (!it->second.real.empty()) fs::current_path(it->second.real);
  }
  // The text of the start folder until a change names another one.
  std::string CurrentDirectory() override { return current == StartFolder ? startText : current; }
  std::string SortKey(const std::string& name) override { return NameSortKey(name); }
  bool ExecuteOpenDialog(std::string& chosenPath) override {
    ++dialogs;
    if (!chosen) return false;
    chosenPath = *chosen;
    return true;
  }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  // As the system resolves the paths the table knows; others by default.
  bool ResolvePath(std::string& path) override {
    auto it = resolved.find(path);
    if (it == resolved.end()) return BrowsePlatform::ResolvePath(path);
    path = it->second;
    return true;
  }
  // The folders the fake knows, and the real ones of the current folder.
  bool IsFolder(const std::string& path) override { return folders.count(path) || fs::is_directory(path); }

  RecordingSurface surface;
  std::map<std::string, std::string> resolved;  // paths that exist, by the texts that name them
  std::map<std::string, FakeFolder> folders;
  std::string current = StartFolder;
  std::string startText;  // what CurrentDirectory gives for the start folder
  std::optional<std::string> chosen;  // the dialog's answer; none = cancelled
  int dialogs = 0;
  V changes, patterns, notices;
  V listings;  // the folder of each listing, by the text it was entered with
};

// Runs the listing that start-up leaves beside the window on a thread of its
// own. Held, the thread starts only when someone waits for it: a command
// that goes on without waiting never sees its result. Otherwise it starts
// at once, as the window's does.
class ThreadedPlatform : public FakePlatform {
 public:
  explicit ThreadedPlatform(bool held = true) : open_(!held) {}
  std::function<void()> RunBeside(const std::function<void()>& work) override {
    auto thread = std::make_shared<std::thread>([this, work] {
      std::unique_lock<std::mutex> lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
      lock.unlock();
      work();
    });
    {
      // The key thread is asked for by the listing's thread.
      std::lock_guard<std::mutex> lock(mutex_);
      threads_.push_back(thread);
    }
    return [this, thread] {
      Open();
      thread->join();
    };
  }
  V FindFiles(const std::string& folder, const std::string& pattern) override {
    if (failListing) throw EInOutError(ioAccessDenied);
    return FakePlatform::FindFiles(folder, pattern);
  }
  // One name a batch: the keys of the first names are made while the rest
  // is still being listed.
  void FindFilesInBatches(const std::string& folder, const std::string& pattern, const NameBatch& each) override {
    for (std::string& name : FindFiles(folder, pattern)) each(V{std::move(name)});
  }
  bool ExecuteOpenDialog(std::string& chosenPath) override {
    patterns.push_back("dialog");
    return FakePlatform::ExecuteOpenDialog(chosenPath);
  }
  ~ThreadedPlatform() override {
    EndStartListing();
    Open();
    std::unique_lock<std::mutex> lock(mutex_);
    const auto threads = threads_;
    lock.unlock();
    for (auto& thread : threads)
      if (thread->joinable()) thread->join();
  }
  bool failListing = false;

 private:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_;
  std::vector<std::shared_ptr<std::thread>> threads_;
};

template <class F>
std::string Outcome(F&& command) {
  try {
    command();
    return "";
  } catch (const EInOutError& e) {
    return e.what();
  }
}

V Listed() {
  V names;
  if (ImageNames)
    for (std::size_t i = 0; i < ImageNames->Count(); ++i) names.push_back(ImageNames->Name(i));
  return names;
}

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImageNames.reset();
    CurrentIndex = 0;
    CurrentName.clear();
  }

  // The text standing for the test folder in command lines and chosen paths.
  // On Windows it is the folder's real path, so those paths open the files.
  // Elsewhere a backslash separates nothing: "C:" makes the same texts, and a
  // path such as C:\disks\x.d64 is then one file name in the test folder.
  std::string Root() const {
#ifdef _WIN32
    return dir.Path().string();
#else
    return "C:";
#endif
  }
  std::string Rooted(const std::string& text) const {
    std::string out;
    for (char c : text) out += c == '%' ? Root() : std::string(1, c);
    return out;
  }
  // An image whose disk name tells which file was shown, of the format its
  // name says (a D64 for any other name).
  static void Image(const fs::path& path, const std::string& disk) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    WriteImageOf(path, disk);
  }
  // A real folder under the test folder, reached by the text %\rel.
  fs::path RealFolder(const std::string& rel, const std::map<std::string, std::string>& images) {
    const fs::path real = dir / rel;
    fs::create_directories(real);
    for (const auto& [name, disk] : images) Image(real / name, disk);
    fake.folders[Rooted("%\\" + rel)].real = real;
    return real;
  }
  // The window archives' folder (tests/WindowArchives.h), reached by the
  // text %\packs; then, with a name, that file of it shown at start.
  void PacksFolder() {
    CopyWindowArchives(dir / "packs");
    fake.folders[Rooted("%\\packs")].real = dir / "packs";
  }
  void ShowInPacks(const std::string& name) {
    PacksFolder();
    fake.chosen = Rooted("%\\packs\\" + name);
    FormShow(fake, {"sk.exe"});
  }
  std::string Shown() const { return ShownOn(fake); }
  static std::string ShownOn(const FakePlatform& platform) {
    const std::string& caption = platform.surface.Caption;
    if (caption.size() < 18) return "";
    // The name without its fill: a disk's 0xA0, a tape's spaces.
    std::string name = caption.substr(2, caption.find('"', 2) - 2);
    name.erase(name.find_last_not_of(std::string("\xA0 ", 2)) + 1);
    return name;
  }

  WorkFolder dir;
  FakePlatform fake;
};

TEST(SplitCommandLine, SeparatorsAndQuotes) {
  const struct {
    std::string raw;
    V params;
  } cases[] = {
      {"sk.exe a b", {"sk.exe", "a", "b"}},
      {"  sk.exe   \"a b\"  c ", {"sk.exe", "a b", "c"}},
      {"\"C:\\Program Files\\sk.exe\" C:\\x.d64", {"C:\\Program Files\\sk.exe", "C:\\x.d64"}},
      {"sk a\"b c\"d", {"sk", "ab cd"}},
      {"sk \"\" a \"\"", {"sk", "a"}},
      {"sk \"open to the end", {"sk", "open to the end"}},
      {"sk \"", {"sk", ""}},  // a lone quote: an empty parameter
      {"sk\t\x01" "a\x1F" "b\r\nc", {"sk", "a", "b", "c"}},
      {"sk \xA0x\xE9 \x7F", {"sk", "\xA0x\xE9", "\x7F"}},
      {std::string("sk a\0b", 6), {"sk", "a"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.raw), c.params) << '"' << c.raw << '"';
}

// The rules of the command-line start. In these texts % is the test folder.
TEST_F(BrowseTest, CommandLineStart) {
  fake.folders[StartFolder].names = V{"s2.d64", "s1.d64"};
  fake.folders[Rooted("%\\C64 disks")].names = V{"z.d64", "games.d64", "a.d64", "my game.prg"};
  fake.folders[Rooted("%\\C64  disks")].names = V{"games.d64"};
  fake.folders[Rooted("%\\disks")].names = V{"x.d64", "Game.D64"};
  fake.folders["C:\\"].names = V{"x.d64"};
  fake.folders["c:\\"].names = V{"x.d64"};
  fake.folders["\\"].names = V{"y.d64"};
  Image(Rooted("%\\C64 disks\\games.d64"), "GAMES");
  Image(Rooted("%\\C64  disks\\games.d64"), "TWO SPACES");
  Image(Rooted("%\\disks\\Game.D64"), "UPPER");
  Image(Rooted("%\\disks\\games.img"), "PRG");
  Image("games.d64", "BARE");
  // Relative paths are taken from the start folder, which is %\start here.
  fake.startText = Rooted("%\\start");
  fake.folders[Rooted("%\\start\\..")].names = V{"x.d64", "up.d64"};
  fake.folders[Rooted("%\\start\\sub")].names = V{"x.d64"};
  fake.folders[Rooted("%\\my.d64s")].names = V{"b.d64", "a.d64"};
  fake.folders[Rooted("%\\old.d64 disks")].names = V{"Game.D64", "Game.D81"};
  // Names the Win32 path rules would change, each another file; a name
  // given in another case; a path from the drive's root by a slash.
  fake.folders[Rooted("%\\dots")].names = V{"a.d64.", "a.d64"};
  fake.folders[Rooted("%\\spaces")].names = V{"b.d64 ", "b.d64"};
  fake.folders[Rooted("%\\zork")].names = V{"zork.d64", "a.d64"};
  fake.folders["/disks"].names = V{"x.d64"};
  Image(Rooted("%\\dots\\a.d64"), "PLAIN A");
  Image(Exact(Rooted("%\\dots\\a.d64.")), "DOT");
  Image(Rooted("%\\spaces\\b.d64"), "PLAIN B");
  Image(Exact(Rooted("%\\spaces\\b.d64 ")), "SPACE");
  Image(Rooted("%\\zork\\ZORK.D64"), "ZORK");
  // What the system makes of other forms of a path.
  fake.resolved[Rooted("%/disks/Game.D64")] = Rooted("%\\disks\\Game.D64");
  fake.resolved["Q:Game.D64"] = Rooted("%\\disks\\Game.D64");  // Q:'s current directory is %\disks
  fake.resolved["GAME~1.D64"] = Rooted("%\\disks\\Game.D64");
  fake.resolved[Rooted("%\\disks\\Game.D64.")] = Rooted("%\\disks\\Game.D64");  // no file is named so
  fake.resolved[Rooted("%\\dots\\a.d64.")] = Rooted("%\\dots\\a.d64.");
  fake.resolved[Rooted("%\\spaces\\b.d64 ")] = Rooted("%\\spaces\\b.d64 ");
  Image(Rooted("%\\start\\..\\up.d64"), "UP");
  Image(Rooted("%\\start\\sub\\x.d64"), "SUB");
  Image(Rooted("%\\my.d64s\\b.d64"), "IN D64S");
  Image(Rooted("%\\old.d64 disks\\Game.D64"), "OLD UPPER");
  Image(Rooted("%\\old.d64 disks\\Game.D81"), "OLD D81");
  Image(Rooted("%\\C64 disks\\my game.prg"), "");
  const std::map<std::string, V> listed = {
      {StartFolder, {"s1.d64", "s2.d64"}},
      {"%\\C64 disks", {"a.d64", "games.d64", "my game.prg", "z.d64"}},
      {"%\\C64  disks", {"games.d64"}},
      {"%\\disks", {"Game.D64", "x.d64"}},
      {"C:\\", {"x.d64"}},
      {"c:\\", {"x.d64"}},
      {"\\", {"y.d64"}},
      {"%\\start\\..", {"up.d64", "x.d64"}},
      {"%\\start\\sub", {"x.d64"}},
      {"%\\my.d64s", {"a.d64", "b.d64"}},
      {"%\\old.d64 disks", {"Game.D64", "Game.D81"}},
      {"%\\dots", {"a.d64", "a.d64."}},
      {"%\\spaces", {"b.d64", "b.d64 "}},
      {"%\\zork", {"a.d64", "zork.d64"}},
      {"/disks", {"x.d64"}},
  };

  const struct {
    const char* what;
    const char* commandLine;  // after the program
    V changes;
    const char* currentName;
    ImageIndex index;
    const char* listedFrom;
    const char* outcome;  // the disk shown, or the failure after "!"; "" for nothing
    int dialogs = 0;
  } cases[] = {
      {"path in two parameters", "%\\C64 disks\\games.d64", {"%\\C64 disks"}, "games.d64", 1, "%\\C64 disks", "GAMES"},
      {"quoted path", "\"%\\C64 disks\\games.d64\"", {"%\\C64 disks"}, "games.d64", 1, "%\\C64 disks", "GAMES"},
      {"tab between the parts", "%\\C64\tdisks\\games.d64", {"%\\C64 disks"}, "games.d64", 1, "%\\C64 disks", "GAMES"},
      {"upper-case extension", "%\\disks\\Game.D64", {"%\\disks"}, "Game.D64", 0, "%\\disks", "UPPER"},
      {"upper-case extension, text after it", "%\\disks\\Game.D64 extra", {"%\\disks\\Game."}, "", 0, "<start>",
       "!File not found"},
      {"two spaces, quoted", "\"%\\C64  disks\\games.d64\"", {"%\\C64  disks"}, "games.d64", 0, "%\\C64  disks",
       "TWO SPACES"},
      {"two spaces, unquoted, join to another folder", "%\\old  games\\x.d64", {"%\\old games"}, "", 0,
       "<start>", "!File not found"},
      {"text after the path cuts inside the name", "%\\C64 disks\\games.d64 extra", {"%\\C64 disks\\games"}, "",
       0, "<start>", "!File not found"},
      {"drive root keeps its backslash", "C:\\x.d64", {"C:\\"}, "x.d64", 0, "C:\\", "!File not found"},
      {"so does a lower-case drive's", "c:\\x.d64", {"c:\\"}, "x.d64", 0, "c:\\", "!File not found"},
      {"root of the current drive", "\\y.d64", {"\\"}, "y.d64", 0, "\\", "!File not found"},
      {"no extension", "%\\disks\\games.img", {"%\\disks"}, "games.img", NotListed, "%\\disks", "PRG"},
      {"bare name stays in the folder", "games.d64", {}, "games.d64", NotListed, "<start>", "BARE"},
      {"no extension, no folder", "games", {}, "games", NotListed, "<start>", "!File not found"},
      {"relative path up", "..\\up.d64", {"%\\start\\.."}, "up.d64", 0, "%\\start\\..", "UP"},
      {"relative path down", "sub\\x.d64", {"%\\start\\sub"}, "x.d64", 0, "%\\start\\sub", "SUB"},
      {"a folder holding .d64", "%\\my.d64s\\b.d64", {"%\\my.d64s"}, "b.d64", 1, "%\\my.d64s", "IN D64S"},
      {"a folder holding .d64, the file .D64", "%\\old.d64 disks\\Game.D64", {"%\\old.d64 disks"}, "Game.D64", 0,
       "%\\old.d64 disks", "OLD UPPER"},
      // Every format's extension ends the path as the D64's does.
      {"a folder holding .d64, the file .D81", "%\\old.d64 disks\\Game.D81", {"%\\old.d64 disks"}, "Game.D81", 1,
       "%\\old.d64 disks", "OLD D81"},
      {"a .D81's path, text after it", "%\\old.d64 disks\\Game.D81 extra", {"%\\old.d64 disks\\Game."}, "", 0,
       "<start>", "!File not found"},
      {"a program's path in three parameters", "%\\C64 disks\\my game.prg", {"%\\C64 disks"}, "my game.prg", 2,
       "%\\C64 disks", "MY GAME"},
      // A relative path is taken from the start folder first; without a
      // folder in it the extension stands at the very start.
      {"extension at the start of a relative path", ".d64 x\\y", {"%\\start\\.d6"}, "", 0, "<start>",
       "!File not found"},
      {"extension at the very start", ".d64 x", {}, ".d64 x", NotListed, "<start>", "!File not found"},
      {"an empty first parameter (a lone quote) opens the dialog", "\"", {}, "", 0, "<start>", "", 1},
      // Every form of a path comes to the listed name, as the system resolves it.
      {"forward slashes", "%/disks/Game.D64", {"%\\disks"}, "Game.D64", 0, "%\\disks", "UPPER"},
      {"a drive's current directory", "Q:Game.D64", {"%\\disks"}, "Game.D64", 0, "%\\disks", "UPPER"},
      {"a short name", "GAME~1.D64", {"%\\disks"}, "Game.D64", 0, "%\\disks", "UPPER"},
      {"a trailing dot the system drops", "%\\disks\\Game.D64.", {"%\\disks"}, "Game.D64", 0, "%\\disks", "UPPER"},
      {"a name that ends in a dot", "%\\dots\\a.d64.", {"%\\dots"}, "a.d64.", 1, "%\\dots", "DOT"},
      {"a name that ends in a space: only the joining's space goes", "\"%\\spaces\\b.d64 \"", {"%\\spaces"},
       "b.d64 ", 1, "%\\spaces", "SPACE"},
      {"a name in another case than the file's", "%\\zork\\ZORK.D64", {"%\\zork"}, "ZORK.D64", 1, "%\\zork", "ZORK"},
#ifdef _WIN32
      {"from the drive's root by a slash", "/disks\\x.d64", {"/disks"}, "x.d64", 0, "/disks", "!Invalid filename"},
#else
      {"from the drive's root by a slash", "/disks\\x.d64", {"/disks"}, "x.d64", 0, "/disks", "!File not found"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.changes.clear();
    fake.listings.clear();
    fake.current = StartFolder;
    fake.surface = RecordingSurface{};
    fake.dialogs = 0;
    CurrentName.clear();

    const V params = SplitCommandLine("sk.exe " + Rooted(c.commandLine));
    const std::string failure = Outcome([&] { FormShow(fake, params); });
    V changes;
    for (const auto& d : c.changes) changes.push_back(Rooted(d));
    EXPECT_EQ(fake.changes, changes);
    EXPECT_EQ(CurrentName, c.currentName);
    EXPECT_EQ(CurrentIndex, c.index);
    EXPECT_EQ(Listed(), listed.at(c.listedFrom));
    // One listing per start: the image's folder, or the start folder when
    // that is where the image is or the way to its folder failed.
    EXPECT_EQ(fake.listings, V{c.listedFrom == StartFolder ? StartFolder : Rooted(c.listedFrom)});
    if (c.outcome[0] == '!') {
      EXPECT_EQ(failure, c.outcome + 1);
      EXPECT_EQ(fake.surface.Caption, "Sektorskop");
    } else {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(Shown(), c.outcome);
    }
    EXPECT_EQ(fake.dialogs, c.dialogs);
  }
}

TEST_F(BrowseTest, CommandLineKeepsTheTrailingSpaceForTheLabel) {
  fake.folders[Rooted("%\\C64 disks")].names = V{"games.d64"};
  Image(Rooted("%\\C64 disks\\games.d64"), "GAMES");
  FormShow(fake, SplitCommandLine("sk.exe " + Rooted("%\\C64 disks\\games.d64")));
  EXPECT_EQ(fake.surface.Label, std::string(10, ' ') + "games .d64");
  EXPECT_EQ(fake.patterns, V{"*"});
}

TEST_F(BrowseTest, NoParametersAndCancelListsTheStartFolderAndShowsNothing) {
  Image("s1.d64", "S1");
  Image("s2.d64", "S2");
  FormShow(fake, SplitCommandLine("sk.exe"));
  EXPECT_EQ(fake.dialogs, 1);
  EXPECT_EQ(fake.listings, V{StartFolder});
  EXPECT_EQ(Listed(), (V{"s1.d64", "s2.d64"}));
  EXPECT_EQ(CurrentIndex, 0u);
  EXPECT_EQ(CurrentName, "");
  EXPECT_EQ(fake.surface.Caption, "Sektorskop");
  EXPECT_EQ(fake.surface.Label, "");
  EXPECT_EQ(fake.surface.Clears, 0);
  // Position 0 counts as shown: Next opens the second name.
  BitBtn1Click(fake);
  EXPECT_EQ(Shown(), "S2");
  EXPECT_EQ(CurrentIndex, 1u);
}

TEST_F(BrowseTest, AnEmptyFolderGivesBothNotices) {
  FormShow(fake, {"sk.exe"});
  BitBtn1Click(fake);
  BitBtn3Click(fake);
  EXPECT_EQ(fake.notices, (V{LastImageNotice, FirstImageNotice}));
  EXPECT_EQ(fake.notices[0], "This is last .d64 file! ");
  EXPECT_EQ(fake.notices[1], "This is first .d64 file!");
  EXPECT_EQ(fake.surface.Clears, 0);
  EXPECT_EQ(CurrentIndex, 0u);
}

TEST_F(BrowseTest, NextAndBackAfterOpeningTheThirdOfFive) {
  const fs::path five = RealFolder("five", {{"e.d64", "E"}, {"a.d64", "A"}, {"c.D64", "C"}, {"B.d64", "B"},
                                            {"d.d64", "D"}, {"notes.txt", "TXT"}});
  fake.chosen = Rooted("%\\five\\c.D64");
  FormShow(fake, {"sk.exe"});
  EXPECT_EQ(fake.changes, (V{Rooted("%\\five")}));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), five));
  EXPECT_EQ(fake.patterns, (V{"*", "*"}));
  EXPECT_EQ(fake.listings, (V{StartFolder, Rooted("%\\five")}));
  EXPECT_EQ(Listed(), (V{"a.d64", "B.d64", "c.D64", "d.d64", "e.d64"}));
  EXPECT_EQ(CurrentName, "c.D64");
  EXPECT_EQ(CurrentIndex, 2u);
  EXPECT_EQ(Shown(), "C");

  const struct {
    void (*command)(BrowsePlatform&);
    const char* shown;  // or the notice
    ImageIndex index;
  } steps[] = {
      {BitBtn1Click, "D", 3}, {BitBtn3Click, "C", 2}, {BitBtn3Click, "B", 1},
      {BitBtn3Click, "A", 0}, {BitBtn3Click, FirstImageNotice, 0}, {BitBtn1Click, "B", 1},
      {BitBtn1Click, "C", 2}, {BitBtn1Click, "D", 3}, {BitBtn1Click, "E", 4},
      {BitBtn1Click, LastImageNotice, 4},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    const int clears = fake.surface.Clears;
    const std::string before = Shown();
    fake.notices.clear();
    EXPECT_EQ(Outcome([&] { s.command(fake); }), "");
    EXPECT_EQ(CurrentIndex, s.index);
    if (std::string(s.shown).size() > 1) {
      EXPECT_EQ(fake.notices, V{s.shown});
      EXPECT_EQ(fake.surface.Clears, clears);
      EXPECT_EQ(Shown(), before);
    } else {
      EXPECT_TRUE(fake.notices.empty());
      EXPECT_EQ(Shown(), s.shown);
    }
  }
}

// A folder of every kind the viewer shows, with files of other kinds among
// them: Next and Back step through the images in the one name order,
// whatever their format, each with its caption and its label (the format's
// own extension in small letters). A file that cannot be of its format by
// its size fails with the error that says so, what was shown stays, and
// the next step goes on past it.
TEST_F(BrowseTest, NextAndBackStepThroughEveryFormatInTheOneNameOrder) {
  const std::string refused = "not a D81 image: 1 000 bytes, expected 819 200 or 822 400";
  RealFolder("mixed", {{"a.d64", "A"}, {"B.D71", "B"}, {"c.d81", "C"}, {"d.g64", "D"}, {"e.T64", "E TAPE"},
                       {"f.prg", ""}, {"g.p00", "G"}, {"h.D80", "H"}, {"i.d82", "I"}, {"notes.txt", "TXT"},
                       {"j.d64.bak", "BAK"}});
  WriteFileBytes(dir / "mixed" / "bad.d81", std::vector<std::uint8_t>(1000, 0));
  fs::create_directories(dir / "mixed" / "folder");
  fake.chosen = Rooted("%\\mixed\\a.d64");
  FormShow(fake, {"sk.exe"});
  EXPECT_EQ(Listed(), (V{"a.d64", "B.D71", "bad.d81", "c.d81", "d.g64", "e.T64", "f.prg", "g.p00", "h.D80", "i.d82"}));
  ASSERT_EQ(Shown(), "A");

  const auto centred = [](const char* name) { return std::string(15 - std::strlen(name) / 2, ' ') + name; };
  const struct {
    void (*command)(BrowsePlatform&);
    const char* shown;  // the disk shown, or the notice
    const char* label;
    ImageIndex index;
    const char* failure = "";
  } steps[] = {
      {BitBtn1Click, "B", "B.d71", 1},
      {BitBtn1Click, "B", "B.d71", 2, "!"},  // bad.d81: refused, B stays
      {BitBtn1Click, "C", "c.d81", 3},
      {BitBtn1Click, "D", "d.g64", 4},
      {BitBtn1Click, "E TAPE", "e.t64", 5},
      {BitBtn1Click, "F", "f.prg", 6},
      {BitBtn1Click, "G", "g.p00", 7},
      {BitBtn1Click, "H", "h.d80", 8},
      {BitBtn1Click, "I", "i.d82", 9},
      {BitBtn1Click, LastImageNotice, "i.d82", 9},
      {BitBtn3Click, "H", "h.d80", 8},
      {BitBtn3Click, "G", "g.p00", 7},
      {BitBtn3Click, "F", "f.prg", 6},
      {BitBtn3Click, "E TAPE", "e.t64", 5},
      {BitBtn3Click, "D", "d.g64", 4},
      {BitBtn3Click, "C", "c.d81", 3},
      {BitBtn3Click, "C", "c.d81", 2, "!"},
      {BitBtn3Click, "B", "B.d71", 1},
      {BitBtn3Click, "A", "a.d64", 0},
      {BitBtn3Click, FirstImageNotice, "a.d64", 0},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    fake.notices.clear();
    const std::string before = Shown();
    const std::string failure = Outcome([&] { s.command(fake); });
    EXPECT_EQ(failure, s.failure[0] == '!' ? refused : "");
    EXPECT_EQ(CurrentIndex, s.index);
    if (std::strlen(s.shown) > 6) {
      EXPECT_EQ(fake.notices, V{s.shown});
      EXPECT_EQ(Shown(), before);
    } else {
      EXPECT_TRUE(fake.notices.empty());
      EXPECT_EQ(Shown(), s.shown);
    }
    EXPECT_EQ(fake.surface.Label, centred(s.label));
  }
}

// Start-up shows the image without waiting for its folder's listing, which
// every command that uses the list, the position or the current directory
// waits for first.
TEST_F(BrowseTest, StartListsTheImageFolderBesideTheWindow) {
  fake.folders[Rooted("%\\three")].names = V{"c.d64", "a.d64", "b.d64", "A.D64"};  // the first "a" stays
  Image(Rooted("%\\three\\b.d64"), "B");
  Image("a.d64", "A");
  Image("c.d64", "C");
  const struct {
    const char* what;
    std::function<void(ThreadedPlatform&)> command;
    V patterns;  // the listings and the dialog, in their order
    const char* shown;
    ImageIndex index;
  } cases[] = {
      {"Next", [](ThreadedPlatform& p) { BitBtn1Click(p); }, {"*"}, "C", 2},
      {"Back", [](ThreadedPlatform& p) { BitBtn3Click(p); }, {"*"}, "A", 0},
      {"Open",
       [this](ThreadedPlatform& p) {
         p.chosen = Rooted("%\\three\\c.d64");
         BitBtn2Click(p);
       },
       {"*", "dialog", "*"}, "C", 2},
      {"F5", [](ThreadedPlatform& p) { RefreshImageNames(p); }, {"*", "*"}, "B", 1},
      {"drop", [this](ThreadedPlatform& p) { OpenDroppedFile(p, Rooted("%\\three\\a.d64")); },
       {"*", "*"}, "A", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadedPlatform platform;
    platform.folders = fake.folders;
    ASSERT_EQ(Outcome([&] { FormShow(platform, {"sk.exe", Rooted("%\\three\\b.d64")}); }), "");
    EXPECT_EQ(ShownOn(platform), "B");
    EXPECT_EQ(platform.patterns, V{});  // not listed yet
    EXPECT_EQ(Listed(), V{});
    EXPECT_EQ(Outcome([&] { c.command(platform); }), "");
    EXPECT_EQ(platform.patterns, c.patterns);
    EXPECT_EQ(Listed(), (V{"a.d64", "b.d64", "c.d64"}));
    EXPECT_EQ(CurrentIndex, c.index);
    EXPECT_EQ(ShownOn(platform), c.shown);
  }

  // A listing that fails is reported by the command that waits for it; the
  // list then stays empty.
  ThreadedPlatform platform;
  platform.folders = fake.folders;
  platform.failListing = true;
  FormShow(platform, {"sk.exe", Rooted("%\\three\\b.d64")});
  EXPECT_EQ(ShownOn(platform), "B");
  EXPECT_EQ(Outcome([&] { BitBtn1Click(platform); }), EInOutError(ioAccessDenied).what());
  BitBtn1Click(platform);
  BitBtn3Click(platform);
  EXPECT_EQ(platform.notices, (V{LastImageNotice, FirstImageNotice}));
  EXPECT_EQ(ShownOn(platform), "B");
}

// The listing as the window has it: it runs at once, beside the images that
// are shown, until a command waits for it. A second start ends the first
// one's listing, finished or not.
TEST_F(BrowseTest, StartListingRunsFreelyBesideTheShownImages) {
  const V names = NumberedNames(3000, "img%04d.d64");
  fake.folders[Rooted("%\\many")].names = names;
  fake.folders[Rooted("%\\more")].names = names;
  Image(Rooted("%\\many\\img1500.d64"), "START");
  Image(Rooted("%\\more\\img0007.d64"), "AGAIN");
  Image("img0008.d64", "NEXT");
  Image("other.d64", "OTHER");

  ThreadedPlatform platform(false);
  platform.folders = fake.folders;
  FormShow(platform, {"sk.exe", Rooted("%\\many\\img1500.d64")});
  EXPECT_EQ(ShownOn(platform), "START");
  for (int i = 0; i < 10; ++i) {
    ShowImage(platform.Surface(), "other.d64");
    EXPECT_EQ(ShownOn(platform), "OTHER");
  }
  FormShow(platform, {"sk.exe", Rooted("%\\more\\img0007.d64")});
  EXPECT_EQ(ShownOn(platform), "AGAIN");
  ShowImage(platform.Surface(), "other.d64");
  BitBtn1Click(platform);
  EXPECT_EQ(ShownOn(platform), "NEXT");
  EXPECT_EQ(Listed().size(), 3000u);
  EXPECT_EQ(CurrentIndex, 8u);
  EXPECT_EQ(platform.listings.back(), Rooted("%\\more"));
}

// Names listed in batches keep the listing's order, with a thread for the
// keys or without one: of two names that differ only in case, the first
// listed stays.
TEST_F(BrowseTest, ListingInBatchesKeepsTheFirstOfEqualNames) {
  struct Batched : FakePlatform {
    void FindFilesInBatches(const std::string& folder, const std::string& pattern, const NameBatch& each) override {
      for (std::string& name : FindFiles(folder, pattern)) each(V{std::move(name)});
    }
  };
  Batched batched;
  ThreadedPlatform threaded;
  for (FakePlatform* platform : {static_cast<FakePlatform*>(&batched), static_cast<FakePlatform*>(&threaded)}) {
    platform->folders[StartFolder].names = V{"A.D64", "c.d64", "b.d64", "a.d64", "C.D64"};
    ImageNames.reset();
    FillImageNames(*platform, "*.d64");
    EXPECT_EQ(Listed(), (V{"A.D64", "b.d64", "c.d64"})) << (platform == &batched ? "no thread" : "thread");
  }
}

// The keys of a listing in several batches are made on a thread of their
// own. It hands every name back, whether it keeps up with the listing (and
// waits for its last wake-up once the listing has ended) or lags behind it
// (and is waited for); an error there reaches the command instead of the
// names after it going missing.
TEST_F(BrowseTest, TheKeyThreadHandsBackEveryNameOrItsError) {
  enum Pace { KeepsUp, Lags, Fails };
  struct KeyThread : ThreadedPlatform {
    explicit KeyThread(Pace pace) : ThreadedPlatform(false), pace(pace) {}
    // Three batches of two names.
    void FindFilesInBatches(const std::string&, const std::string&, const NameBatch& each) override {
      const V names = {"f.d64", "e.d64", "d.d64", "c.d64", "b.d64", "a.d64"};
      for (std::size_t i = 0; i < names.size(); i += 2) {
        each(V{names[i], names[i + 1]});
        if (pace == KeepsUp && i > 0) {
          // The thread, asked for at the second batch, has made every key so
          // far and is left to wait for the next batch or the listing's end.
          std::unique_lock<std::mutex> lock(mutex);
          madeAll.wait(lock, [&] { return made == i + 2; });
          lock.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      listed = true;
      madeAll.notify_all();
    }
    void AppendSortKey(const std::string& name, std::string& keys) override {
      if (pace == Fails && name == "c.d64") throw EInOutError(ioAccessDenied);
      if (pace == Lags) {
        // Not before the listing has ended, and then slowly.
        std::unique_lock<std::mutex> lock(mutex);
        madeAll.wait(lock, [&] { return listed; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      keys += NameSortKey(name);
      std::lock_guard<std::mutex> lock(mutex);
      ++made;
      madeAll.notify_all();
    }
    const Pace pace;
    std::mutex mutex;
    std::condition_variable madeAll;
    std::size_t made = 0;
    bool listed = false;
  };
  const struct {
    const char* what;
    Pace pace;
    const char* outcome;
    V listed;
  } rows[] = {
      {"keeping up", KeepsUp, "", {"a.d64", "b.d64", "c.d64", "d.d64", "e.d64", "f.d64"}},
      {"lagging behind", Lags, "", {"a.d64", "b.d64", "c.d64", "d.d64", "e.d64", "f.d64"}},
      {"failing", Fails, "File access denied", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    KeyThread platform(row.pace);
    ImageNames.reset();
    EXPECT_EQ(Outcome([&] { FillImageNames(platform, "*.d64"); }), row.outcome);
    EXPECT_EQ(Listed(), row.listed);
    if (row.pace != Fails) {
      EXPECT_EQ(platform.made, 6u);
    }
  }
}

// The start's listing names the image's folder by its full path: should the
// current directory move before the listing runs, it lists that folder all
// the same. Until the listing is in place the names are those of no folder:
// reading them then fails, so that no command can forget to wait for it.
TEST_F(BrowseTest, StartListingNamesTheImagesFolderByItsPath) {
  fake.folders[Rooted("%\\three")].names = V{"c.d64", "a.d64", "b.d64"};
  fake.folders[StartFolder].names = V{"s.d64"};
  Image(Rooted("%\\three\\b.d64"), "B");
  Image("c.d64", "C");
  ThreadedPlatform platform;  // held: it lists once a command waits for it
  platform.folders = fake.folders;
  FormShow(platform, {"sk.exe", Rooted("%\\three\\b.d64")});
  EXPECT_THROW(FillImageNames(platform, "*.d64"), std::logic_error);
  EXPECT_EQ(platform.listings, V{});

  platform.current = StartFolder;  // as a dialog moves it
  BitBtn1Click(platform);
  EXPECT_EQ(platform.listings, V{Rooted("%\\three")});
  EXPECT_EQ(Listed(), (V{"a.d64", "b.d64", "c.d64"}));
  EXPECT_EQ(CurrentIndex, 2u);
  EXPECT_EQ(ShownOn(platform), "C");
}

// Ending the start's listing (the window closes, a second start comes)
// stops it at its next batch: a folder without end is left, not listed to
// its end, and nothing of it is put in place.
TEST_F(BrowseTest, EndingTheStartListingLeavesTheRestOfTheFolder) {
  constexpr std::size_t kNames = 1000000;
  struct Endless : ThreadedPlatform {
    Endless() : ThreadedPlatform(false) {}
    void FindFilesInBatches(const std::string&, const std::string&, const NameBatch& each) override {
      for (std::size_t i = 0; i < kNames; ++i) {
        each(V{"img" + std::to_string(i) + ".d64"});
        std::lock_guard<std::mutex> lock(mutex);
        handed = i + 1;
        underWay.notify_all();
      }
      listedWhole = true;
    }
    std::mutex mutex;
    std::condition_variable underWay;
    std::size_t handed = 0;
    bool listedWhole = false;
  };
  Endless platform;
  platform.folders[Rooted("%\\endless")].names = V{};
  Image(Rooted("%\\endless\\a.d64"), "A");
  FormShow(platform, {"sk.exe", Rooted("%\\endless\\a.d64")});
  EXPECT_EQ(ShownOn(platform), "A");
  {
    std::unique_lock<std::mutex> lock(platform.mutex);
    platform.underWay.wait(lock, [&] { return platform.handed >= 3; });
  }
  EndStartListing();
  EXPECT_FALSE(platform.listedWhole);
  EXPECT_LT(platform.handed, kNames);
  BitBtn1Click(platform);
  EXPECT_EQ(Listed(), V{});
  EXPECT_EQ(platform.notices, V{LastImageNotice});
}

// A second start ends the first one's listing while batches of it still
// wait for the key thread, whose keys are slow to come (run under
// ThreadSanitizer): those batches are dropped, both threads end, and the
// second start's folder is the one listed.
TEST_F(BrowseTest, ASecondStartEndsTheFirstsListingWhileBatchesWaitForTheirKeys) {
  struct Stalled : ThreadedPlatform {
    Stalled() : ThreadedPlatform(false) {}
    void FindFilesInBatches(const std::string& folder, const std::string& pattern, const NameBatch& each) override {
      // The first listing stalls, the second goes as usual.
      if (!listings.empty()) return ThreadedPlatform::FindFilesInBatches(folder, pattern, each);
      FindFiles(folder, pattern);  // counted as a listing
      try {
        for (int i = 0;; ++i) {
          each(V{"first" + std::to_string(i) + ".d64"});
          if (i == 20) {
            std::lock_guard<std::mutex> lock(mutex);
            queued = true;
            changed.notify_all();
          }
          if (i >= 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } catch (...) {
        // The listing is being ended: the keys may come now.
        {
          std::lock_guard<std::mutex> lock(mutex);
          ended = true;
        }
        changed.notify_all();
        throw;
      }
    }
    void AppendSortKey(const std::string& name, std::string& keys) override {
      if (name.rfind("first", 0) == 0) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ended; });
      }
      keys += NameSortKey(name);
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool queued = false, ended = false;
  };
  Stalled platform;
  platform.folders[Rooted("%\\first")].names = V{};
  platform.folders[Rooted("%\\second")].names = V{"y.d64", "x.d64"};
  Image(Rooted("%\\first\\a.d64"), "FIRST");
  Image(Rooted("%\\second\\x.d64"), "X");
  Image("y.d64", "Y");

  FormShow(platform, {"sk.exe", Rooted("%\\first\\a.d64")});
  {
    std::unique_lock<std::mutex> lock(platform.mutex);
    platform.changed.wait(lock, [&] { return platform.queued; });
  }
  FormShow(platform, {"sk.exe", Rooted("%\\second\\x.d64")});
  EXPECT_EQ(ShownOn(platform), "X");
  BitBtn1Click(platform);
  EXPECT_EQ(Listed(), (V{"x.d64", "y.d64"}));
  EXPECT_EQ(ShownOn(platform), "Y");
  EXPECT_EQ(platform.listings, (V{Rooted("%\\first"), Rooted("%\\second")}));
}

TEST_F(BrowseTest, OneImageIsNeverReadAgain) {
  RealFolder("one", {{"only.d64", "ONLY"}});
  fake.chosen = Rooted("%\\one\\only.d64");
  FormShow(fake, {"sk.exe"});
  ASSERT_EQ(Shown(), "ONLY");
  ASSERT_EQ(fake.surface.Clears, 1);
  BitBtn1Click(fake);
  BitBtn3Click(fake);
  EXPECT_EQ(fake.notices, (V{LastImageNotice, FirstImageNotice}));
  EXPECT_EQ(fake.surface.Clears, 1);
  EXPECT_EQ(CurrentIndex, 0u);
}

TEST_F(BrowseTest, CancelledOpenKeepsWhatIsShown) {
  RealFolder("five", {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}});
  fake.chosen = Rooted("%\\five\\c.d64");
  FormShow(fake, {"sk.exe"});
  BitBtn3Click(fake);
  ASSERT_EQ(Shown(), "B");
  const RecordingSurface before = fake.surface;
  const V changes = fake.changes;

  fake.chosen.reset();
  BitBtn2Click(fake);
  EXPECT_EQ(fake.dialogs, 2);
  EXPECT_EQ(fake.surface.Lines, before.Lines);
  EXPECT_EQ(fake.surface.Caption, before.Caption);
  EXPECT_EQ(fake.surface.Label, before.Label);
  EXPECT_EQ(fake.surface.Clears, before.Clears);
  EXPECT_EQ(Listed(), (V{"a.d64", "b.d64", "c.d64"}));
  EXPECT_EQ(CurrentIndex, 1u);
  EXPECT_EQ(CurrentName, "");
  EXPECT_EQ(fake.changes, changes);
}

TEST_F(BrowseTest, OpenInAnotherFolderGoesThereAndListsIt) {
  RealFolder("five", {{"a.d64", "A"}, {"b.d64", "B"}});
  const fs::path other = RealFolder("other", {{"z.d64", "Z"}, {"Y.D64", "Y"}, {"x.d64", "X"}});
  fake.chosen = Rooted("%\\five\\a.d64");
  FormShow(fake, {"sk.exe"});
  ASSERT_EQ(Shown(), "A");

  fake.chosen = Rooted("%\\other\\Y.D64");
  BitBtn2Click(fake);
  EXPECT_EQ(fake.changes.back(), Rooted("%\\other"));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), other));
  EXPECT_EQ(Listed(), (V{"x.d64", "Y.D64", "z.d64"}));
  EXPECT_EQ(CurrentName, "Y.D64");
  EXPECT_EQ(CurrentIndex, 1u);
  EXPECT_EQ(Shown(), "Y");
  EXPECT_EQ(fake.surface.Label, std::string(13, ' ') + "Y.d64");
  BitBtn1Click(fake);
  EXPECT_EQ(Shown(), "Z");
}

TEST_F(BrowseTest, OpenFolderRules) {
  Image("x.d64", "X");
  fake.folders["C:\\"].names = V{"x.d64", "w.d64"};
  const struct {
    const char* chosen;
    V changes;
    const char* currentName;
    ImageIndex index;
    const char* failure;
  } cases[] = {
      {"C:\\x.d64", {"C:\\"}, "x.d64", 1, nullptr},            // a drive's root, not its current folder
      {"x.d64", {}, "x.d64", 0, ""},                           // no folder: stays where it is
      {"%\\missing\\x.d64", {"%\\missing"}, "", 7, "File not found"},  // nothing changes but the name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    ImageNames = std::make_unique<ImageNameList>();
    ImageNames->Add("kept.d64", NameSortKey);
    CurrentIndex = 7;
    CurrentName = "before.d64";
    fake.changes.clear();
    fake.current = StartFolder;
    fake.chosen = Rooted(c.chosen);
    const std::string failure = Outcome([&] { BitBtn2Click(fake); });
    V changes;
    for (const auto& d : c.changes) changes.push_back(Rooted(d));
    EXPECT_EQ(fake.changes, changes);
    EXPECT_EQ(CurrentName, c.currentName);
    EXPECT_EQ(CurrentIndex, c.index);
    if (c.failure) {
      EXPECT_EQ(failure, c.failure);
    }
    if (c.failure && *c.failure) {
      EXPECT_EQ(Listed(), V{"kept.d64"});
    }
  }
}

TEST_F(BrowseTest, AFileDeletedAfterListingFailsWhenItsTurnComes) {
  const fs::path folder = RealFolder("three", {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}});
  fake.chosen = Rooted("%\\three\\a.d64");
  FormShow(fake, {"sk.exe"});
  fs::remove(folder / "b.d64");

  EXPECT_EQ(Outcome([&] { BitBtn1Click(fake); }), "File not found");
  EXPECT_EQ(CurrentIndex, 1u);
  EXPECT_EQ(Shown(), "A");
  EXPECT_EQ(Outcome([&] { BitBtn1Click(fake); }), "");
  EXPECT_EQ(Shown(), "C");
  EXPECT_EQ(Outcome([&] { BitBtn3Click(fake); }), "File not found");
  EXPECT_EQ(CurrentIndex, 1u);
  EXPECT_EQ(Listed(), (V{"a.d64", "b.d64", "c.d64"}));
}

// F5 in a folder that is gone (an unplugged stick, a lost share) says so
// and keeps the list and the position: Next goes on to the next name and
// fails there, rather than claiming the shown image is the last.
TEST_F(BrowseTest, F5InAFolderThatCannotBeListedSaysSoAndChangesNothing) {
  const fs::path folder = RealFolder("stick", {{"a.d64", "A"}, {"b.d64", "B"}});
  fake.chosen = Rooted("%\\stick\\a.d64");
  FormShow(fake, {"sk.exe"});
  ASSERT_EQ(Shown(), "A");
  std::error_code gone;
  fs::remove_all(folder, gone);
  if (gone || fs::exists(folder)) GTEST_SKIP() << "the current folder cannot be removed here";

  EXPECT_NE(Outcome([&] { RefreshImageNames(fake); }), "");
  EXPECT_EQ(Listed(), (V{"a.d64", "b.d64"}));
  EXPECT_EQ(CurrentIndex, 0u);
  EXPECT_NE(Outcome([&] { BitBtn1Click(fake); }), "");
  EXPECT_EQ(fake.notices, V{});
  EXPECT_EQ(Shown(), "A");
}

TEST_F(BrowseTest, AnUnlistedImageStepsBackIntoTheListFromItsEnd) {
  RealFolder("five", {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}, {"notes.img", "PRG"}});
  fake.chosen = Rooted("%\\five\\notes.img");
  FormShow(fake, {"sk.exe"});
  EXPECT_EQ(Shown(), "PRG");
  EXPECT_EQ(CurrentIndex, NotListed);

  BitBtn1Click(fake);
  EXPECT_EQ(fake.notices, V{LastImageNotice});
  EXPECT_EQ(CurrentIndex, NotListed);
  BitBtn3Click(fake);
  EXPECT_EQ(Shown(), "C");
  EXPECT_EQ(CurrentIndex, 2u);
}

TEST_F(BrowseTest, AnUnlistedImageInAFolderWithoutImagesGivesTheNotices) {
  RealFolder("none", {{"only.img", "PRG"}});
  fake.chosen = Rooted("%\\none\\only.img");
  FormShow(fake, {"sk.exe"});
  ASSERT_EQ(Shown(), "PRG");
  ASSERT_EQ(CurrentIndex, NotListed);
  BitBtn3Click(fake);
  BitBtn1Click(fake);
  EXPECT_EQ(fake.notices, (V{FirstImageNotice, LastImageNotice}));
  EXPECT_EQ(fake.surface.Clears, 1);
  EXPECT_EQ(CurrentIndex, NotListed);
}

TEST_F(BrowseTest, PositionsBeyond65535DoNotWrap) {
  // A folder of 70 000 names known only by its listing: it is never really
  // entered, so the bare names that Next and Back open are looked for in the
  // test folder, where only two of them exist.
  const V names = NumberedNames(70000, "img%05d.d64");
  fake.folders[Rooted("%\\big")].names = names;
  Image(Rooted("%\\big\\img65536.d64"), "BIG");
  Image("img65537.d64", "NEXT");
  Image("img65535.d64", "PREV");

  FormShow(fake, SplitCommandLine("sk.exe " + Rooted("%\\big\\img65536.d64")));
  EXPECT_EQ(ImageNames->Count(), 70000u);
  EXPECT_EQ(CurrentIndex, 65536u);
  EXPECT_EQ(Shown(), "BIG");

  BitBtn1Click(fake);
  EXPECT_EQ(CurrentIndex, 65537u);
  EXPECT_EQ(Shown(), "NEXT");
  EXPECT_EQ(Outcome([&] { BitBtn3Click(fake); }), "File not found");
  EXPECT_EQ(CurrentIndex, 65536u);
  BitBtn3Click(fake);
  EXPECT_EQ(CurrentIndex, 65535u);
  EXPECT_EQ(Shown(), "PREV");
}

// F5 keeps the position by the image on screen, whatever moved it there.
// When that image went away (deleted, renamed), Next and Back go on from
// where it stood. Each row starts with a, b, c, d listed and c opened; a
// row's steps are Next (N), Back (B), F5 (F), and changes to the folder:
// + adds an image, - deletes one, > renames one. After N and B the disk
// shown (or the notice); after F5 the names listed.
TEST_F(BrowseTest, F5KeepsThePositionOfTheImageOnScreen) {
  struct Step {
    char op;
    const char* arg;  // the file changed, "from>to" for a rename
    const char* expect = "";
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } rows[] = {
      {"after Next and Back", {{'B', "", "B"}, {'N', "", "C"}, {'N', "", "D"}, {'+', "a2.d64"}, {'F', "", "a a2 b c d"},
                               {'B', "", "C"}, {'N', "", "D"}}},
      {"an image added before it", {{'+', "a2.d64"}, {'F', "", "a a2 b c d"}, {'N', "", "D"}, {'B', "", "C"}}},
      {"deleted: Next to the one after", {{'-', "c.d64"}, {'F', "", "a b d"}, {'N', "", "D"}, {'B', "", "B"}}},
      {"deleted: Back to the one before", {{'-', "c.d64"}, {'F', "", "a b d"}, {'B', "", "B"}, {'N', "", "D"}}},
      {"renamed", {{'>', "c.d64>z.d64"}, {'F', "", "a b d z"}, {'N', "", "D"}, {'N', "", "C"}}},  // z holds c
      {"renamed, then back", {{'>', "c.d64>z.d64"}, {'F', "", "a b d z"}, {'B', "", "B"}}},
      {"deleted at the end", {{'N', "", "D"}, {'-', "d.d64"}, {'F', "", "a b c"}, {'N', "", "last"}, {'B', "", "C"}}},
      {"deleted at the start",
       {{'B', "", "B"}, {'B', "", "A"}, {'-', "a.d64"}, {'F', "", "b c d"}, {'B', "", "first"}, {'N', "", "B"}}},
      {"gone through two F5", {{'-', "c.d64"}, {'F', "", "a b d"}, {'-', "d.d64"}, {'+', "e.d64"}, {'F', "", "a b e"},
                               {'N', "", "E"}}},
      {"gone, then back", {{'-', "c.d64"}, {'F', "", "a b d"}, {'+', "c.d64"}, {'F', "", "a b c d"}, {'N', "", "D"}}},
      {"all gone, then new ones", {{'-', "a.d64"}, {'-', "b.d64"}, {'-', "c.d64"}, {'-', "d.d64"}, {'F', "", ""},
                                   {'N', "", "last"}, {'B', "", "first"}, {'+', "b.d64"}, {'+', "d.d64"},
                                   {'F', "", "b d"}, {'N', "", "D"}}},
  };
  int rowNumber = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = "f5 " + std::to_string(rowNumber++);
    const fs::path folder = RealFolder(name, {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}, {"d.d64", "D"}});
    fake.chosen = Rooted("%\\" + name + "\\c.d64");
    BitBtn2Click(fake);
    ASSERT_EQ(Shown(), "C");
    int n = 0;
    for (const Step& step : row.steps) {
      SCOPED_TRACE(testing::Message() << "step " << n++ << " " << step.op << step.arg);
      std::string name = step.arg;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      switch (step.op) {
        case '+': Image(folder / step.arg, name.substr(0, name.find('.'))); break;
        case '-': fs::remove(folder / step.arg); break;
        case '>': {
          const std::string arg = step.arg;
          fs::rename(folder / arg.substr(0, arg.find('>')), folder / arg.substr(arg.find('>') + 1));
          break;
        }
        case 'F': {
          const RecordingSurface before = fake.surface;
          RefreshImageNames(fake);
          std::string names;
          for (const std::string& listed : Listed()) names += (names.empty() ? "" : " ") + listed.substr(0, listed.find('.'));
          EXPECT_EQ(names, step.expect);
          EXPECT_EQ(fake.surface.Clears, before.Clears);
          EXPECT_EQ(fake.surface.Caption, before.Caption);
          break;
        }
        case 'N':
        case 'B': {
          fake.notices.clear();
          EXPECT_EQ(Outcome([&] { (step.op == 'N' ? BitBtn1Click : BitBtn3Click)(fake); }), "");
          const std::string expect = step.expect;
          if (expect == "last" || expect == "first") {
            EXPECT_EQ(fake.notices, V{expect == "last" ? LastImageNotice : FirstImageNotice});
          } else {
            EXPECT_EQ(Shown(), expect);
          }
          break;
        }
      }
    }
  }
}

// F5 and then Next or Back, by where the image on screen stood: first,
// last or between, still there or gone. A gone image's place is kept, so
// the step goes on from there; at either end the notice, and nothing read.
TEST_F(BrowseTest, F5ThenNextOrBackByThePlaceOfTheShownImage) {
  const struct {
    const char* what;
    const char* shown;
    bool gone;
    const char* next;  // the disk Next shows, or its notice
    const char* back;
  } rows[] = {
      {"first, kept", "a", false, "B", FirstImageNotice},
      {"first, gone", "a", true, "B", FirstImageNotice},
      {"last, kept", "d", false, LastImageNotice, "C"},
      {"last, gone", "d", true, LastImageNotice, "C"},
      {"between, gone", "b", true, "C", "A"},
  };
  int folderNumber = 0;
  for (const auto& row : rows) {
    for (const bool next : {true, false}) {
      SCOPED_TRACE(std::string(row.what) + (next ? ", Next" : ", Back"));
      const std::string name = "places " + std::to_string(folderNumber++);
      const fs::path folder = RealFolder(name, {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}, {"d.d64", "D"}});
      fake.chosen = Rooted("%\\" + name + "\\" + row.shown + ".d64");
      BitBtn2Click(fake);
      ASSERT_EQ(Shown(), std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(row.shown[0])))));
      if (row.gone) fs::remove(folder / (std::string(row.shown) + ".d64"));
      RefreshImageNames(fake);
      ASSERT_EQ(Listed().size(), row.gone ? 3u : 4u);
      const RecordingSurface before = fake.surface;
      fake.notices.clear();
      EXPECT_EQ(Outcome([&] { (next ? BitBtn1Click : BitBtn3Click)(fake); }), "");
      const std::string expect = next ? row.next : row.back;
      if (expect.size() > 1) {
        EXPECT_EQ(fake.notices, V{expect});
        EXPECT_EQ(fake.surface.Clears, before.Clears);
        EXPECT_EQ(fake.surface.Caption, before.Caption);
      } else {
        EXPECT_EQ(fake.notices, V{});
        EXPECT_EQ(Shown(), expect);
      }
    }
  }
}

// An empty folder, then images in it, then F5: Next and Back go as in a
// folder listed at start, where nothing was shown yet.
TEST_F(BrowseTest, F5InAFolderThatWasEmpty) {
  RealFolder("empty", {});
  fake.ChangeDirectory(Rooted("%\\empty"));
  FormShow(fake, {"sk.exe"});  // the dialog cancelled
  BitBtn1Click(fake);
  EXPECT_EQ(fake.notices, V{LastImageNotice});
  Image(dir / "empty" / "a.d64", "A");
  Image(dir / "empty" / "b.d64", "B");
  Image(dir / "empty" / "c.d64", "C");
  RefreshImageNames(fake);
  EXPECT_EQ(Listed(), (V{"a.d64", "b.d64", "c.d64"}));
  BitBtn1Click(fake);
  EXPECT_EQ(Shown(), "B");  // position 0 counts as shown, as at start
  BitBtn3Click(fake);
  EXPECT_EQ(Shown(), "A");
  BitBtn3Click(fake);
  EXPECT_EQ(fake.notices, (V{LastImageNotice, FirstImageNotice}));
}

// A drop that cannot be an image gives a notice and changes nothing. A
// dropped folder opens its first image, passing over folders named like
// images; one without any image keeps the folder, the list and the position.
TEST_F(BrowseTest, DroppedItems) {
  const fs::path shown = RealFolder("shown", {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}, {"notes.txt", "TXT"},
                                              {"x.d64.bak", "BAK"}, {"d64", "BARE"}});
  const fs::path drop = RealFolder("drop", {{"x.d64", "X"}, {"y.D64", "Y"}});
  fs::create_directories(drop / "aa.d64");
  fs::create_directories(drop / "bb.D64");
  fs::create_directories(RealFolder("folders only", {}) / "z.d64");
  RealFolder("dot", {{".d64", "DOT"}, {"e.d64", "E"}});
  RealFolder("kinds", {{"m.D81", "M"}, {"a.t64", "TAPE"}, {"z.prg", ""}, {"read.me", "README"}});
  const struct {
    const char* what;
    const char* dropped;
    const char* shows;
    const char* outcome;  // the notice or the failure; "" for none
    ImageIndex index;
    V listed;
    const char* next;  // shown by Next, or the notice
  } rows[] = {
      {"a text file", "%\\shown\\notes.txt", "B", NotAnImageNotice, 1, {"a.d64", "b.d64", "c.d64"}, "C"},
      {"a name that only holds .d64", "%\\shown\\x.d64.bak", "B", NotAnImageNotice, 1, {"a.d64", "b.d64", "c.d64"}, "C"},
      {"a name that is the extension's letters", "%\\shown\\d64", "B", NotAnImageNotice, 1, {"a.d64", "b.d64", "c.d64"},
       "C"},
      {"an image, upper-case extension", "%\\drop\\y.D64", "Y", "", 3, {"aa.d64", "bb.D64", "x.d64", "y.D64"},
       LastImageNotice},
      {"a folder: its first image", "%\\drop", "X", "", 2, {"aa.d64", "bb.D64", "x.d64", "y.D64"}, "Y"},
      {"a folder with folders named like images only", "%\\folders only", "B", "File not found", 1,
       {"a.d64", "b.d64", "c.d64"}, "C"},
      {"a file named just the extension", "%\\dot\\.d64", "DOT", "", 0, {".d64", "e.d64"}, "E"},
      {"a D81 image", "%\\kinds\\m.D81", "M", "", 1, {"a.t64", "m.D81", "z.prg"}, "Z"},
      {"a folder: its first image of any kind", "%\\kinds", "TAPE", "", 0, {"a.t64", "m.D81", "z.prg"}, "M"},
      {"a name of no image's kind", "%\\kinds\\read.me", "B", NotAnImageNotice, 1, {"a.d64", "b.d64", "c.d64"}, "C"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fake.chosen = Rooted("%\\shown\\b.d64");
    BitBtn2Click(fake);
    ASSERT_EQ(Shown(), "B");
    const int clears = fake.surface.Clears;
    fake.notices.clear();
    const std::string failure = Outcome([&] { OpenDroppedFile(fake, Rooted(row.dropped)); });
    EXPECT_EQ(Shown(), row.shows);
    if (row.shows == std::string("B")) {
      EXPECT_EQ(fake.surface.Clears, clears);
      EXPECT_TRUE(fs::equivalent(fs::current_path(), shown));
      EXPECT_EQ(fake.current, Rooted("%\\shown"));
    }
    EXPECT_EQ((failure.empty() && !fake.notices.empty()) ? fake.notices[0] : failure, row.outcome);
    EXPECT_EQ(CurrentIndex, row.index);
    EXPECT_EQ(Listed(), row.listed);
    fake.notices.clear();
    BitBtn1Click(fake);
    if (fake.notices.empty()) {
      EXPECT_EQ(Shown(), row.next);
    } else {
      EXPECT_EQ(fake.notices, V{row.next});
    }
  }
}

// An archive takes its place in the folder by its name: Next steps through
// its image members in their name order (a zip's members that are images,
// a gzip's one), then on to the folder's next name; Back steps into an
// archive from the name after it at its last member. Each member's label
// names the archive and the member, its extension the format's own. A
// broken archive, a member that cannot be read and a member whose image is
// refused each fail with an error that names the archive (and the member),
// and the next step goes on past it.
TEST_F(BrowseTest, NextAndBackStepThroughTheImagesOfArchivesInTheirPlace) {
  SK_NEEDS_WINDOW_ARCHIVES();
  ShowInPacks("a.d64");
  EXPECT_EQ(Listed(), (V{"a.d64", "b pack.zip", "c.d64.gz", "d.d6z", "e.zip", "f.zip", "g.d64"}));
  ASSERT_EQ(Shown(), "ALPHA");

  const std::string cut = "e.zip: not a zip archive (no end of central directory record)";
  const std::string crc = "f.zip: bad.prg: wrong CRC-32 (the archive states 9A339CFA, the data gives 65CC6305)";
  const std::string refused = "f.zip: short.d81: not a D81 image: 1 000 bytes, expected 819 200 or 822 400";
  const struct {
    bool next;
    const char* shown;  // the disk shown (after a failure, the one before), or the notice
    const char* label;
    const std::string* failure = nullptr;
  } steps[] = {
      {true, "ONE", "b pack.zip: One.d81"},
      {true, "THREE", "b pack.zip: sub/three.d71"},
      {true, "TWO", "b pack.zip: two.d64"},
      {true, "GAMMA", "c.d64.gz: c.d64"},
      {true, "DELTA", "d.d6z: d.d64"},
      {true, "DELTA", "d.d6z: d.d64", &cut},
      {true, "DELTA", "d.d6z: d.d64", &crc},
      {true, "GOOD", "f.zip: good.d64"},
      {true, "GOOD", "f.zip: good.d64", &refused},
      {true, "LAST", "g.d64"},
      {true, LastImageNotice, "g.d64"},
      {false, "LAST", "g.d64", &refused},
      {false, "GOOD", "f.zip: good.d64"},
      {false, "GOOD", "f.zip: good.d64", &crc},
      {false, "GOOD", "f.zip: good.d64", &cut},
      {false, "DELTA", "d.d6z: d.d64"},
      {false, "GAMMA", "c.d64.gz: c.d64"},
      {false, "TWO", "b pack.zip: two.d64"},
      {false, "THREE", "b pack.zip: sub/three.d71"},
      {false, "ONE", "b pack.zip: One.d81"},
      {false, "ALPHA", "a.d64"},
      {false, FirstImageNotice, "a.d64"},
  };
  const auto centred = [](const std::string& name) { return std::string(15 - name.size() / 2, ' ') + name; };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    fake.notices.clear();
    const std::string failure = Outcome([&] { (s.next ? BitBtn1Click : BitBtn3Click)(fake); });
    EXPECT_EQ(failure, s.failure ? *s.failure : "");
    if (std::strlen(s.shown) > 6) {
      EXPECT_EQ(fake.notices, V{s.shown});
    } else {
      EXPECT_TRUE(fake.notices.empty());
      EXPECT_EQ(Shown(), s.shown);
    }
    EXPECT_EQ(fake.surface.Label, centred(s.label));
  }
}

// F5 keeps the place in an archive: Next goes on to its next member. When
// the archive went away, Next and Back go on from where it stood.
TEST_F(BrowseTest, F5KeepsThePlaceInAnArchiveOrWhereItStood) {
  SK_NEEDS_WINDOW_ARCHIVES();
  ShowInPacks("b pack.zip");
  ASSERT_EQ(Shown(), "ONE");
  RefreshImageNames(fake);
  BitBtn1Click(fake);
  EXPECT_EQ(Shown(), "THREE");
  fs::remove(dir / "packs" / "b pack.zip");
  RefreshImageNames(fake);
  BitBtn1Click(fake);
  EXPECT_EQ(Shown(), "GAMMA");
  BitBtn3Click(fake);
  BitBtn3Click(fake);
  EXPECT_EQ(Shown(), "ALPHA");
}

// Open, a drop and the command line take an archive as they take an
// image: its first image member shows, and its folder is the list.
TEST_F(BrowseTest, OpenADropAndTheCommandLineTakeAnArchive) {
  SK_NEEDS_WINDOW_ARCHIVES();
  PacksFolder();
  // A folder the command line names, known by its listing: its archives
  // are opened by their paths.
  fake.folders[Rooted("%\\listed")].names = V{"d.d6z", "b pack.zip"};
  for (const char* name : {"b pack.zip", "d.d6z"}) {
    const fs::path to = Rooted("%\\listed\\" + std::string(name));
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    fs::copy_file(dir / "packs" / name, to);
  }
  const V packs = {"a.d64", "b pack.zip", "c.d64.gz", "d.d6z", "e.zip", "f.zip", "g.d64"};
  const struct {
    const char* what;
    std::function<void()> command;
    const char* shown;
    const char* name;
    ImageIndex index;
    V listed;
    const char* next;  // shown by Next, or the notice
  } cases[] = {
      {"Open", [&] { fake.chosen = Rooted("%\\packs\\b pack.zip"), BitBtn2Click(fake); }, "ONE", "b pack.zip", 1,
       packs, "THREE"},
      {"a drop", [&] { OpenDroppedFile(fake, Rooted("%\\packs\\c.d64.gz")); }, "GAMMA", "c.d64.gz", 2, packs, "DELTA"},
      {"the command line", [&] { FormShow(fake, SplitCommandLine("sk.exe " + Rooted("%\\listed\\b pack.zip"))); },
       "ONE", "b pack.zip", 0, {"b pack.zip", "d.d6z"}, "THREE"},
      {"the command line, a gzip",
       [&] { FormShow(fake, SplitCommandLine("sk.exe \"" + Rooted("%\\listed\\d.d6z") + "\"")); }, "DELTA", "d.d6z",
       1, {"b pack.zip", "d.d6z"}, LastImageNotice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake.chosen = Rooted("%\\packs\\g.d64");
    FormShow(fake, {"sk.exe"});
    ASSERT_EQ(Shown(), "LAST");
    fake.notices.clear();
    fs::current_path(dir.Path());  // where the listed folder's files are, natively
    EXPECT_EQ(Outcome(c.command), "");
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(CurrentName, c.name);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(CurrentIndex, c.index);
    EXPECT_EQ(Outcome([&] { BitBtn1Click(fake); }), "");
    if (std::strlen(c.next) > 6) {
      EXPECT_EQ(fake.notices, V{c.next});
    } else {
      EXPECT_EQ(Shown(), c.next);
    }
  }
}

// A member is read into memory as far as its listing needs: a D64 to the
// end of track 18, a D71 to the end of 53/0, a D81 to the end of track 40;
// the rest when a file is read past them. Its bytes are then the image's.
TEST_F(BrowseTest, AMembersListingReadsOnlyItsDirectoryPart) {
  SK_NEEDS_WINDOW_ARCHIVES();
  CopyWindowArchives(dir / "plain", "plain");
  ShowInPacks("b pack.zip");
  const struct {
    const char* member;
    const char* plain;
    std::size_t listed;
  } members[] = {{"One.D81", "One.D81", 409600}, {"sub/three.d71", "three.d71", 266496}, {"two.d64", "two.d64", 96256}};
  for (const auto& m : members) {
    SCOPED_TRACE(m.member);
    ASSERT_EQ(fake.surface.Member, m.member);
    EXPECT_EQ(fake.surface.ShownPath, "b pack.zip");
    auto* bytes = dynamic_cast<archive::MemberSource*>(fake.surface.MemberBytes.get());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->BytesRead(), m.listed);
    EXPECT_FALSE(bytes->Whole());
    ImageFile image(*bytes, m.member);
    FileBytes file, plain;
    image.ReadFile(fake.surface.Shown.entries.at(0), file);
    ReadDiskFile((dir / "plain" / m.plain).string(), fake.surface.Shown.entries.at(0), plain);
    EXPECT_EQ(file.bytes, plain.bytes);
    EXPECT_EQ(file.bytes.size(), 26u);
    // A read past the listing's part reads the rest: the image's bytes.
    std::vector<std::uint8_t> all(bytes->Size());
    ASSERT_EQ(bytes->ReadAt(0, all.data(), all.size()), all.size());
    EXPECT_TRUE(bytes->Whole());
    std::ifstream in(dir / "plain" / m.plain, std::ios::binary);
    EXPECT_TRUE(all == std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    BitBtn1Click(fake);
  }
}

// The find line's search, as the window runs it: from the image on screen
// in Next's order, through the archives' members in their place, and the
// image it finds shown, so that the next search goes on from there. Each
// image holds HELLO: the finds are the steps of Next and Back, past the
// archive that cannot be opened and the members that cannot be read.
TEST_F(BrowseTest, TheSearchGoesThroughTheFolderAndItsArchivesInNextsOrder) {
  SK_NEEDS_WINDOW_ARCHIVES();
  ShowInPacks("a.d64");
  ASSERT_EQ(Shown(), "ALPHA");
  SearchQuery query;
  std::string error;
  query.byFile = query.file.Parse("h?llo", false, error);
  ASSERT_TRUE(query.byFile) << error;

  // Found by the search, then shown; nothing more that way gives no request,
  // or a search that finds nothing.
  const auto findAndShow = [&](SearchDirection direction) -> std::string {
    std::optional<FolderSearch::Request> request = SearchFromShown(fake, direction, true);
    if (!request) return "(none)";
    const std::string folder = request->folder;
    EXPECT_EQ(request->names.size(), 7u);
    request->folder = (dir / "packs").string();  // the real folder the fake's text stands for
    request->query = query;
    int told = 0;
    FolderSearch search(fake, std::move(*request), [&] { ++told; });
    EXPECT_FALSE(search.Start()) << "the fake has no thread: the search runs here";
    EXPECT_TRUE(search.Ended());
    std::vector<FoundImage> found = search.Take();
    if (found.empty()) {
      EXPECT_EQ(search.End(), SearchEnd::Finished);
      EXPECT_EQ(search.Searched(), search.Total());
      return "(end)";
    }
    EXPECT_EQ(search.End(), SearchEnd::Taken);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(told, 2) << "once for the find, once at the end";
    EXPECT_EQ(found[0].entries, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(found[0].lines.size(), 1u);
    ShowFoundImage(fake, folder, found[0].name, found[0].member);
    return found[0].label + " " + Shown();
  };
  const V forward = {"b pack.zip: One.D81 ONE", "b pack.zip: sub/three.d71 THREE", "b pack.zip: two.d64 TWO",
                     "c.d64.gz: c.d64 GAMMA", "d.d6z: d.d64 DELTA", "f.zip: good.d64 GOOD", "g.d64 LAST", "(none)"};
  const V backward = {"f.zip: good.d64 GOOD", "d.d6z: d.d64 DELTA", "c.d64.gz: c.d64 GAMMA",
                      "b pack.zip: two.d64 TWO", "b pack.zip: sub/three.d71 THREE", "b pack.zip: One.D81 ONE",
                      "a.d64 ALPHA", "(none)"};
  V seen;
  for (std::size_t i = 0; i < forward.size(); ++i) seen.push_back(findAndShow(SearchDirection::Forward));
  EXPECT_EQ(seen, forward);
  seen.clear();
  for (std::size_t i = 0; i < backward.size(); ++i) seen.push_back(findAndShow(SearchDirection::Backward));
  EXPECT_EQ(seen, backward);
  // Next and Back go on from the image found.
  BitBtn1Click(fake);
  EXPECT_EQ(Shown(), "ONE");

  // A pattern no image matches: the search goes to the folder's end.
  query.file.Parse("nothing", false, error);
  EXPECT_EQ(findAndShow(SearchDirection::Forward), "(end)");
  EXPECT_EQ(Shown(), "ONE");
}

// Where a search starts: the image on screen left out, an empty window
// searching the whole folder, an image that F5 found gone standing where
// it was.
TEST_F(BrowseTest, ASearchStartsBesideTheImageOnScreen) {
  RealFolder("f", {{"a.d64", "A"}, {"b.d64", "B"}, {"c.d64", "C"}});
  fake.chosen = Rooted("%\\f\\b.d64");
  FormShow(fake, {"sk.exe"});
  ASSERT_EQ(Shown(), "B");
  const auto start = [&](SearchDirection direction, bool shown) -> std::string {
    const auto request = SearchFromShown(fake, direction, shown);
    if (!request) return "none";
    EXPECT_EQ(request->member, NoMember);
    return request->names.at(request->index);
  };
  EXPECT_EQ(start(SearchDirection::Forward, true), "c.d64");
  EXPECT_EQ(start(SearchDirection::Backward, true), "a.d64");
  EXPECT_EQ(start(SearchDirection::Forward, false), "a.d64");
  EXPECT_EQ(start(SearchDirection::Backward, false), "c.d64");
  BitBtn1Click(fake);
  EXPECT_EQ(start(SearchDirection::Forward, true), "none");
  fs::remove(dir / "f" / "c.d64");
  fs::remove(dir / "f" / "a.d64");
  RefreshImageNames(fake);  // c.d64 is gone: the place stands after b.d64
  EXPECT_EQ(start(SearchDirection::Backward, true), "b.d64");
  EXPECT_EQ(start(SearchDirection::Forward, true), "none");
}

// Find all on a thread of its own: every image with a match, in the
// folder's order, told to the window as they come; the stop ends it before
// its next image. What it reads is the request's own: the window may show
// other images meanwhile.
TEST_F(BrowseTest, FindAllRunsBesideAndStops) {
  ThreadedPlatform threaded(false);
  const fs::path folder = dir / "many";
  fs::create_directories(folder);
  V names;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.d64", i);
    names.push_back(name);
    ImageBuilder image;
    image.Name("DISK").Entry(1, 0, 0x82, i % 10 == 3 ? "TOOLS" : "GAME", 1);
    if (i == 13) image.Entry(1, 1, 0x81, "TOOLS DOC", 2).Entry(1, 2, 0x82, "TOOLBOX", 3);
    image.Write(folder / name);
  }
  SearchQuery query;
  std::string error;
  query.byFile = query.file.Parse("tool*", false, error);

  struct Told {
    std::mutex mutex;
    std::condition_variable cv;
    int times = 0;
  };
  const auto run = [&](FolderSearch::Request request, bool stopAtFirst, std::vector<FoundImage>& found) {
    Told told;
    FolderSearch* self = nullptr;
    auto search = std::make_unique<FolderSearch>(threaded, std::move(request), [&] {
      if (stopAtFirst) self->Stop();
      std::lock_guard<std::mutex> lock(told.mutex);
      ++told.times;
      told.cv.notify_all();
    });
    self = search.get();
    EXPECT_TRUE(search->Start());
    for (;;) {
      std::unique_lock<std::mutex> lock(told.mutex);
      told.cv.wait(lock, [&] { return told.times > 0; });
      told.times = 0;
      lock.unlock();
      for (FoundImage& image : search->Take()) found.push_back(std::move(image));
      if (search->Ended()) break;
    }
    for (FoundImage& image : search->Take()) found.push_back(std::move(image));
    const SearchEnd end = search->End();
    const std::size_t searched = search->Searched();
    search.reset();
    return std::pair{end, searched};
  };

  FolderSearch::Request all;
  all.folder = folder.string();
  all.names = names;
  all.query = query;
  all.all = true;
  std::vector<FoundImage> found;
  EXPECT_EQ(run(all, false, found), (std::pair{SearchEnd::Finished, std::size_t{40}}));
  V labels;
  for (const FoundImage& image : found) labels.push_back(image.label + " " + std::to_string(image.entries.size()));
  EXPECT_EQ(labels, (V{"03.d64 1", "13.d64 3", "23.d64 1", "33.d64 1"}));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[1].entries, (std::vector<std::uint32_t>{0, 1, 2}));
  // The line as the list shows the entry.
  EXPECT_EQ(found[1].lines.at(1), "  2  \"TOOLS DOC\xA0\xA0\xA0\xA0\xA0\xA0\xA0\"  seq ");

  // A search for the first image only: its find is the word that it is
  // over, before the word of its end (asked here on its thread, as the
  // find is told, before the search has ended).
  FolderSearch::Request first = all;
  first.all = false;
  first.index = 5;
  std::unique_ptr<FolderSearch> next;
  std::vector<FolderSearch::Word> words;
  next = std::make_unique<FolderSearch>(threaded, first, [&] {
    if (words.empty()) words.push_back(next->Told());
  });
  EXPECT_TRUE(next->Start());
  next->Wait();
  ASSERT_EQ(words.size(), 1u);
  EXPECT_TRUE(words[0].over);
  ASSERT_EQ(words[0].found.size(), 1u);
  EXPECT_EQ(words[0].found[0].name, "13.d64");
  EXPECT_EQ(next->End(), SearchEnd::Taken);
  EXPECT_EQ(next->Told().found.size(), 0u);

  // Backward from the end, stopped at its first find: nothing after it is searched.
  all.direction = SearchDirection::Backward;
  all.index = names.size();
  found.clear();
  EXPECT_EQ(run(all, true, found), (std::pair{SearchEnd::Stopped, std::size_t{7}}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "33.d64");
}

}  // namespace
