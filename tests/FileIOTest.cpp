// The file layer on its own: which names open, and the code and message of
// each failure. The codes are those the Windows build gets from Windows; the
// native build maps errno to them, so both builds run the shared table, and
// the native one also meets what only a POSIX system has (FIFOs, devices,
// sockets, symbolic links).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "rtl/FileIO.h"
#include "tests/ImageBuilder.h"

namespace {

namespace fs = std::filesystem;

// "" when the call succeeded, else "code message".
template <class F>
std::string Failure(F&& call) {
  try {
    call();
    return "";
  } catch (const EInOutError& e) {
    return std::to_string(e.ErrorCode) + " " + e.what();
  }
}

// Opens the path and reads its first bytes, as the reader starts an image.
std::string OpenAndRead(const std::string& path) {
  return Failure([&] {
    InFile file(path);
    char bytes[16];
    file.ReadSome(bytes, sizeof bytes);
  });
}

// A path for a trace: a very long one shortened.
std::string Traced(const std::string& path) {
  if (path.size() <= 60) return '"' + path + '"';
  return '"' + path.substr(0, 24) + "...\" (" + std::to_string(path.size()) + " characters)";
}

void Put(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

struct OpenCase {
  std::string path;
  std::string failure;
};

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(dir / "games.d64", "GAMES");
    fs::create_directory(dir / "sub");
  }
  WorkFolder dir;
};

TEST_F(FileIOTest, TrailingSpacesAreNotPartOfTheName) {
  // The command line adds one space to a name that may already end in one.
  for (const char* name : {"games.d64", "games.d64 ", "games.d64  ", "games.d64   "}) {
    SCOPED_TRACE('"' + std::string(name) + '"');
    InFile file(name);
    char bytes[8] = {};
    EXPECT_EQ(file.ReadSome(bytes, sizeof bytes), 5u);
    EXPECT_EQ(std::string(bytes), "GAMES");
  }
}

TEST_F(FileIOTest, OpenFailures) {
  const std::string tooLong(300, 'n');
  const OpenCase cases[] = {
      {"missing.d64", "2 File not found"},
      {"/no-such.d64", "2 File not found"},  // at the root
      {"no-folder/x.d64", "3 Invalid filename"},
      {"games.d64/x.d64", "3 Invalid filename"},  // a file where a folder should be
      {"sub", "5 File access denied"},            // a folder is not a file
      {"sub/", "5 File access denied"},
#ifndef _WIN32
      // A name too long for the system: the code Windows gives for it. (The
      // wide calls of Windows itself answer as the file system does.)
      {tooLong + ".d64", "206 I/O error 206"},
      {"sub/" + tooLong + "/x.d64", "206 I/O error 206"},
#endif
      {"", "3 Invalid filename"},  // no name at all
      {"   ", "3 Invalid filename"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Traced(c.path));
    EXPECT_EQ(OpenAndRead(c.path), c.failure);
  }
}

TEST_F(FileIOTest, ChangeDirectoryAndCurrentDirectory) {
  const fs::path start = fs::current_path();
  EXPECT_TRUE(fs::equivalent(CurrentDirectory(), start));

  // Trailing spaces are ignored here too.
  for (const char* name : {"sub", "sub  "}) {
    SCOPED_TRACE('"' + std::string(name) + '"');
    EXPECT_EQ(Failure([&] { ChangeDirectory(name); }), "");
    EXPECT_TRUE(fs::equivalent(CurrentDirectory(), dir / "sub"));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), dir / "sub"));
    ChangeDirectory(start.string());
  }

  const OpenCase cases[] = {
      {"missing", "2 File not found"},
      {"missing/sub", "3 Invalid filename"},
      {"games.d64", "267 I/O error 267"},  // a file is not a folder
#ifndef _WIN32
      {std::string(300, 'n'), "206 I/O error 206"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Traced(c.path));
    EXPECT_EQ(Failure([&] { ChangeDirectory(c.path); }), c.failure);
    EXPECT_TRUE(fs::equivalent(CurrentDirectory(), start));
  }
}

#ifndef _WIN32
// Things that are not files fail at once, as a folder does on Windows: a
// FIFO would block the open until a writer came, a terminal the first read.
TEST_F(FileIOTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo("pipe.d64", 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "socket.d64").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink("loop-b.d64", "loop-a.d64"), 0);
  ASSERT_EQ(symlink("loop-a.d64", "loop-b.d64"), 0);
  ASSERT_EQ(symlink("self.d64", "self.d64"), 0);
  ASSERT_EQ(symlink("games.d64", "link.d64"), 0);

  const OpenCase cases[] = {
      {"pipe.d64", "5 File access denied"},
      {"socket.d64", "5 File access denied"},
      {"/dev/null", "5 File access denied"},
      {"/dev/zero", "5 File access denied"},
      {"/dev/tty", "5 File access denied"},  // a terminal, or none to open
      {"loop-a.d64", "1921 I/O error 1921"},
      {"self.d64", "1921 I/O error 1921"},
      {"link.d64", ""},  // a link to a file is that file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenAndRead(c.path), c.failure);
  }
  close(sock);
}

// A read that fails in the device gives Windows' ERROR_IO_DEVICE, not the
// raw errno (5, which would read as "File access denied").
TEST_F(FileIOTest, AFailedReadGivesTheWindowsCode) {
  // The process's own memory at address 0, which is never mapped.
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_EQ(OpenAndRead("/proc/self/mem"), "1117 I/O error 1117");
}
#endif

}  // namespace
