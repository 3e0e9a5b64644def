// The viewer only ever reads: a session of browsing leaves every file of the
// folder as it was, an image that another program holds open for writing is
// still shown, and so is a read-only one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include "browse/Browse.h"
#include "browse/SystemPlatform.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/FileIO.h"
#include "rtl/Folder.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr long kFirstDirSector = 91392 + 256;

// Another program's handle on the file, open for reading and writing and
// sharing both with others, as an editor or a disk tool would hold it.
class WriterHandle {
 public:
  explicit WriterHandle(const fs::path& path) {
#ifdef _WIN32
    handle_ = CreateFileA(path.string().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ok_ = handle_ != INVALID_HANDLE_VALUE;
#else
    fd_ = open(path.c_str(), O_RDWR);
    ok_ = fd_ >= 0;
#endif
  }
  ~WriterHandle() {
#ifdef _WIN32
    if (ok_) CloseHandle(handle_);
#else
    if (ok_) close(fd_);
#endif
  }
  bool Ok() const { return ok_; }
  bool WriteAt(long offset, const std::string& bytes) {
#ifdef _WIN32
    DWORD done = 0;
    return SetFilePointer(handle_, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
#else
    return pwrite(fd_, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  bool ok_ = false;
};

// Sees every open for writing, write, change of attributes, creation,
// removal and renaming in a folder or of a file, even those that leave the
// bytes and times as they were (and even for root, whom permissions do not
// stop). Linux only; elsewhere it sees nothing and says so.
class WriteWatch {
 public:
  explicit WriteWatch(const fs::path& path) {
#ifdef __linux__
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
      inotify_add_watch(fd_, path.c_str(),
                        IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                            IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
#else
    (void)path;
#endif
  }
  ~WriteWatch() {
#ifdef __linux__
    if (fd_ >= 0) close(fd_);
#endif
  }
  bool Works() const { return fd_ >= 0; }
  // Reads the events so far: how many opens there were, and a description
  // of every event that changes or may change something.
  std::string Changes(int& opens) {
    std::string changes;
#ifdef __linux__
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len ? event->name : "";
        if (event->mask & IN_OPEN) ++opens;
        static const std::pair<std::uint32_t, const char*> kinds[] = {
            {IN_CLOSE_WRITE, "closed after opening for writing"}, {IN_MODIFY, "written"},
            {IN_ATTRIB, "attributes changed"}, {IN_CREATE, "created"}, {IN_DELETE, "deleted"},
            {IN_MOVED_FROM, "renamed away"}, {IN_MOVED_TO, "renamed to"}, {IN_DELETE_SELF, "deleted"},
            {IN_MOVE_SELF, "moved"}};
        for (const auto& [bit, what] : kinds)
          if (event->mask & bit) changes += "'" + name + "' " + what + "\n";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
#else
    (void)opens;
#endif
    return changes;
  }

 private:
  int fd_ = -1;
};

// The platform of the real program (its listing beside the window too) but
// for the window: a surface that records, a dialog that answers with a
// given path, and notices that are only counted.
class SessionPlatform : public SystemPlatform {
 public:
  ViewerSurface& Surface() override { return surface; }
  bool ExecuteOpenDialog(std::string& chosenPath) override {
    chosenPath = chosen;
    return true;
  }
  void ShowNotice(const std::string&) override { ++notices; }

  RecordingSurface surface;
  std::string chosen;
  int notices = 0;
};

struct FileState {
  std::string bytes;
  fs::file_time_type modified;
  bool operator==(const FileState&) const = default;
};

// Every entry of the folder with its bytes and modification time.
std::map<std::string, FileState> Snapshot(const fs::path& dir) {
  std::map<std::string, FileState> state;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    state[entry.path().filename().string()] = {entry.is_regular_file() ? BytesOfFile(entry.path()) : "<folder>",
                                               fs::last_write_time(entry.path())};
  return state;
}

TEST(ReadOnly, BrowsingAFolderChangesNoFileInIt) {
  TempDir dir;
  const fs::path home = fs::current_path();
  // Images good and bad, a folder that the listing also finds, an image
  // without write permission, and a file of another kind.
  std::vector<std::uint8_t> chain;
  for (std::uint8_t s = 1; s <= 18; ++s) chain.push_back(s);
  ImageBuilder full;
  full.Name("FULL").Chain(chain);
  for (std::uint8_t s = 1; s <= 18; ++s)
    for (int slot = 0; slot < 8; ++slot) full.Entry(s, slot, 0x82, "F" + std::to_string(s * 8 + slot), s);
  full.Write(dir / "a.d64");
  ImageBuilder().Name("BLANK").Write(dir / "B.D64");
  full.Write(dir / "c cut.d64", 91392 + 256 * 5);
  ImageBuilder(40, true).Name("FORTY").Entry(1, 0, 0xC4, "REL", 3).Write(dir / "d.d64");
  ImageBuilder().Write(dir / "e short.d64", 1000);
  ImageBuilder().Name("LOCKED").Write(dir / "f.d64");
  fs::create_directory(dir / "g.d64");
  std::ofstream(dir / "notes.txt") << "not an image";
  // Times well in the past, so that any write would show even on a file
  // system with coarse times.
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), past);
  fs::permissions(dir / "f.d64", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = Snapshot(dir.Path());

  WriteWatch watch(dir.Path());
  SessionPlatform platform;
  int failures = 0;
  auto run = [&](auto&& command) {
    try {
      command();
    } catch (const EInOutError&) {
      ++failures;  // the error box; the session goes on
    }
  };
#ifdef _WIN32
  // As the shell starts the viewer: the full path of an image.
  const std::vector<std::string> params = {"Sektorskop.exe", (dir / "d.d64").string()};
  platform.chosen = (dir / "B.D64").string();
#else
  // Backslashes separate folders in the viewer's paths; here the folder is
  // made current and the images are named bare.
  fs::current_path(dir.Path());
  const std::vector<std::string> params = {"Sektorskop", "d.d64"};
  platform.chosen = "B.D64";
#endif
  run([&] { FormShow(platform, params); });
  for (int i = 0; i < 8; ++i) run([&] { BitBtn1Click(platform); });
  for (int i = 0; i < 8; ++i) run([&] { BitBtn3Click(platform); });
  run([&] { BitBtn2Click(platform); });
  for (int i = 0; i < 8; ++i) run([&] { BitBtn1Click(platform); });
  fs::current_path(home);

  // The session went through every image, failures and notices included.
  ASSERT_TRUE(ImageNames);
  EXPECT_EQ(ImageNames->Count(), 7u);
  EXPECT_GE(failures, 3);
  EXPECT_GE(platform.notices, 2);

  EXPECT_EQ(Snapshot(dir.Path()), before);
  if (watch.Works()) {
    int opens = 0;
    EXPECT_EQ(watch.Changes(opens), "");
    EXPECT_GE(opens, 10);  // the images were read, and the folder listed
  }
  fs::permissions(dir / "f.d64", fs::perms::owner_write, fs::perm_options::add);
}

std::string Quoted(const std::string& name) { return "\"" + PaddedName(name) + "\""; }

TEST(ReadOnly, ImageHeldOpenForWritingIsShownWithItsLatestBytes) {
  TempDir dir;
  const fs::path path = dir / "held.d64";
  ImageBuilder().Name("HELD").Entry(1, 0, 0x82, "FIRST", 1).Write(path);

  WriterHandle writer(path);
  ASSERT_TRUE(writer.Ok());
  RecordingSurface surface;
  ASSERT_EQ(Show(surface, path.string()), "");
  ASSERT_EQ(surface.Lines.size(), 1u);
  EXPECT_NE(surface.Lines[0].find(Quoted("FIRST")), std::string::npos);

  // The other program adds an entry while it keeps the file open: the next
  // show reads the file again rather than anything remembered.
  DirEntry second;
  second.Bytes[2] = 0x81;
  const std::string name = PaddedName("SECOND");
  std::copy(name.begin(), name.end(), second.Bytes.begin() + 5);
  second.Bytes[30] = 2;
  ASSERT_TRUE(writer.WriteAt(kFirstDirSector + 32 + 2, std::string(reinterpret_cast<const char*>(second.Bytes.data()) + 2, 30)));
  ASSERT_EQ(Show(surface, path.string()), "");
  ASSERT_EQ(surface.Lines.size(), 2u);
  EXPECT_NE(surface.Lines[1].find(Quoted("SECOND")), std::string::npos);
}

TEST(ReadOnly, ImagesAreOpenedForReadingOnly) {
  TempDir dir;
  const fs::path path = dir / "locked.d64";
  ImageBuilder().Name("LOCKED").Entry(1, 3, 0xC2, "KEEP", 7).Write(path);
  RecordingSurface surface;
#ifdef _WIN32
  // Another program that lets others read the file but not write it: an
  // open that asked for write access would fail with a sharing violation.
  const HANDLE reader = CreateFileA(path.string().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Show(surface, path.string()), "");
  CloseHandle(reader);
#else
  WriteWatch watch(path);
  EXPECT_EQ(Show(surface, path.string()), "");
  if (watch.Works()) {
    int opens = 0;
    EXPECT_EQ(watch.Changes(opens), "");
    EXPECT_EQ(opens, 1);
  }
#endif
  EXPECT_EQ(surface.Lines.size(), 1u);

  // A file without write permission is shown all the same.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Show(surface, path.string()), "");
  EXPECT_EQ(surface.Lines.size(), 1u);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);  // so that TempDir can remove it
}

}  // namespace
