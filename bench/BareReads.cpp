// The minimal reads of what the lister shows, for many images in one
// process: per image open it, read track 18 (the header and every sector
// the directory can use) in one positioned read, close it, and follow the
// directory chain in memory (to the end link or a sector read before).
//   bare_reads IMAGE...     prints the number of images read
#include <fcntl.h>
#include <unistd.h>

#include <bitset>
#include <cstdio>

namespace {
constexpr long Track18 = 91392;
}

int main(int argc, char** argv) {
  int read_ok = 0;
  unsigned char track[19 * 256];
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool ok = pread(fd, track, sizeof track, Track18) == static_cast<ssize_t>(sizeof track);
    close(fd);
    std::bitset<256> visited;
    unsigned s = 1, listed = 0;
    // A link past track 18 ends this walk: the images read here keep their
    // chains on it.
    while (ok && s < 19 && !visited.test(s)) {
      visited.set(s);
      const unsigned char* sector = track + 256 * s;
      for (int e = 0; e < 8; ++e) listed += sector[32 * e + 2] != 0;
      if (sector[0] == 0 && sector[1] == 0xFF) break;
      s = sector[1];
    }
    read_ok += ok && listed < 1000;
  }
  std::printf("%d\n", read_ok);
  return 0;
}
