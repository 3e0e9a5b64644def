// The viewer only ever reads: an image that another program holds open for
// writing is still shown, and so is a read-only one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "tests/ImageBuilder.h"
#include "tests/RecordingSurface.h"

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

std::string Show(RecordingSurface& surface, const std::string& path) {
  try {
    ShowImage(surface, path);
    return "";
  } catch (const EInOutError& e) {
    return e.what();
  }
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

TEST(ReadOnly, ReadOnlyImageIsShown) {
  TempDir dir;
  const fs::path path = dir / "locked.d64";
  ImageBuilder().Name("LOCKED").Entry(1, 3, 0xC2, "KEEP", 7).Write(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  RecordingSurface surface;
  EXPECT_EQ(Show(surface, path.string()), "");
  EXPECT_EQ(surface.Lines.size(), 1u);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);  // so that TempDir can remove it
}

}  // namespace
