// The trees of small images that the benches of the file commands (--dupes,
// --extract) run on, and the bare reading of a file's chain that their
// baselines share.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

#include "image/Geometry.h"

namespace bench {

inline constexpr off_t kSmallImageSize = 174848;

// One file of a small image: its type byte, its sectors, and the link byte
// of its last sector (the bytes it uses there, plus one).
struct SmallFile {
  std::uint8_t type;
  unsigned sectors;
  std::uint8_t lastLink;
};

// Writes a full-size sparse D64 at `path`: the header ("BENCH") and one
// directory sector of `files` files named "FILE 0", "FILE 1", ..., file f
// as file(f) says, on track 1 + f from sector 0 on, the bytes after each
// sector's link made by fill(f, s, sector).
template <class File, class Fill>
void WriteSmallImage(const std::string& path, unsigned files, File file, Fill fill) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Die(path);
  std::uint8_t t18[2 * 256] = {};
  t18[0] = 18;
  t18[1] = 1;
  t18[2] = 0x41;
  std::memset(t18 + 0x90, 0xA0, 0x1B);
  std::memcpy(t18 + 0x90, "BENCH", 5);
  std::uint8_t* dir = t18 + 256;
  dir[0] = 0;
  dir[1] = 0xFF;
  for (unsigned f = 0; f < files; ++f) {
    const SmallFile made = file(f);
    std::uint8_t* e = dir + 32 * f;
    e[2] = made.type;
    e[3] = static_cast<std::uint8_t>(1 + f);
    e[4] = 0;
    std::memset(e + 5, 0xA0, 16);
    const int n = std::snprintf(reinterpret_cast<char*>(e + 5), 12, "FILE %u", f);
    e[5 + n] = 0xA0;
    e[30] = static_cast<std::uint8_t>(made.sectors);
    for (unsigned s = 0; s < made.sectors; ++s) {
      std::uint8_t sector[256];
      fill(f, s, sector);
      sector[0] = s + 1 < made.sectors ? static_cast<std::uint8_t>(1 + f) : 0;
      sector[1] = s + 1 < made.sectors ? static_cast<std::uint8_t>(s + 1) : made.lastLink;
      if (pwrite(fd, sector, 256, D64Geometry.SectorOffset(1 + f, s)) != 256) Die(path);
    }
  }
  if (pwrite(fd, t18, sizeof t18, D64Geometry.SectorOffset(18, 0)) != static_cast<ssize_t>(sizeof t18) ||
      ftruncate(fd, kSmallImageSize) != 0)
    Die(path);
  close(fd);
}

// A hundred folders ROOT/set000 ... of images disk000000.d64 ..., each
// written by write(i, path); their paths in the lister's order (names that
// sort the same bytewise and by the lister's key).
template <class Write>
std::vector<std::string> MakeSmallTree(const std::string& root, unsigned images, Write write) {
  std::vector<std::string> list;
  if (mkdir(root.c_str(), 0755) != 0) Die(root);
  const unsigned folders = 100, perFolder = images / folders;
  unsigned i = 0;
  for (unsigned d = 0; d < folders; ++d) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/set%03u", d);
    const std::string path = root + folder;
    if (mkdir(path.c_str(), 0755) != 0) Die(path);
    for (unsigned k = 0; k < perFolder; ++k, ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/disk%06u.d64", i);
      list.push_back(path + name);
      write(i, list.back());
    }
  }
  return list;
}

// The bytes of the file whose chain starts at track t, sector s of the open
// image `fd`, read a sector at a time, appended to `bytes`.
inline void ReadChain(int fd, const std::string& path, unsigned t, unsigned s, std::vector<std::uint8_t>& bytes) {
  std::uint8_t sector[256];
  for (;;) {
    if (pread(fd, sector, 256, D64Geometry.SectorOffset(t, s)) != 256) Die(path);
    const std::size_t n = sector[0] ? 254 : sector[1] < 2 ? 254 : sector[1] - 1u;
    bytes.insert(bytes.end(), sector + 2, sector + 2 + n);
    if (sector[0] == 0) return;
    t = sector[0];
    s = sector[1];
  }
}

}  // namespace bench
