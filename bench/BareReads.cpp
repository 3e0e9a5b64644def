// The bare reads of what the lister shows, for many images in one process:
// per image open it, read the disk name and ID, follow the directory chain
// sector by sector (to the end link or a sector read before) and close it.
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
  unsigned char header[21], sector[256];
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    bool ok = pread(fd, header, 16, Track18 + 0x90) == 16 && pread(fd, header + 16, 5, Track18 + 0xA2) == 5;
    std::bitset<256> visited;
    unsigned s = 1;
    while (ok && !visited.test(s)) {
      visited.set(s);
      ok = pread(fd, sector, 256, Track18 + 256L * s) == 256;
      if (!ok || (sector[0] == 0 && sector[1] == 0xFF)) break;
      s = sector[1];
    }
    close(fd);
    read_ok += ok;
  }
  std::printf("%d\n", read_ok);
  return 0;
}
