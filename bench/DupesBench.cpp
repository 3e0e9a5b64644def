// The lister's --dupes of files on a whole collection: `sektorskop-list -r
// --dupes=files TREE` over a tree of 100 000 sparse images with a few small
// files each, one image in ten holding a copy of another image's file,
// against the bare reads and hashing of the same files, side by side in
// one run:
//   dupes_bench LISTER DIR [ROUNDS] [IMAGES] [OTHER_LISTER]
// makes the tree in DIR (which must not exist yet), then times ROUNDS
// rounds of each, alternating, after one round of each to warm the caches
// (OTHER_LISTER, another build of the lister, takes its turns beside it):
// - bare: for every image in the lister's order, with the list of paths in
//   memory: open it, read track 18 in one positioned read (as the minimal
//   reads of a listing do), read each sector of each file with one
//   positioned read each and hash each file's bytes (the lister's hash),
//   close it;
// - the lister: one process that finds the folders and images, sorts their
//   names, reads the directories and the files' chains, hashes each file,
//   compares the bytes of files of equal hashes (reading the earlier one
//   again where its bytes are no longer held), and prints the groups (to
//   /dev/null).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/SmallImages.h"

#include "image/Geometry.h"
#include "tools/ContentHash.h"

namespace {
using namespace bench;

// The seed of the bytes of file f of image i: one image in ten has a copy
// of the first file of an image anywhere before it (most of them far
// further back than the files the lister holds on to).
unsigned Seed(unsigned i, unsigned f) {
  return i % 10 == 9 && f == 0 ? Seed(static_cast<unsigned>((i * 2654435761ull >> 16) % i), 0) : i * 4 + f;
}
unsigned Sectors(unsigned seed) { return 1 + seed % 3; }

void WriteImage(unsigned i, const std::string& path) {
  WriteSmallImage(
      path, 1 + i % 3,
      [i](unsigned f) {
        const unsigned seed = Seed(i, f);
        return SmallFile{0x82, Sectors(seed), static_cast<std::uint8_t>(2 + seed % 254)};
      },
      [i, x = std::uint32_t{0}](unsigned f, unsigned s, std::uint8_t* sector) mutable {
        if (s == 0) x = Seed(i, f) * 2654435761u + 1;  // a file's sectors from one sequence
        for (int b = 2; b < 256; ++b) {
          x = x * 1664525u + 1013904223u;
          sector[b] = static_cast<std::uint8_t>(x >> 24);
        }
      });
}

// The bare work for one image; gives a sum of its files' hashes, so that
// none of the work can be left out.
std::uint64_t Bare(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(path);
  std::uint8_t track[19 * 256];
  if (pread(fd, track, sizeof track, D64Geometry.SectorOffset(18, 0)) != static_cast<ssize_t>(sizeof track))
    Die(path);
  const std::uint8_t* dir = track + 256;
  std::vector<std::uint8_t> bytes;
  std::uint64_t sum = 0;
  for (int slot = 0; slot < 8; ++slot) {
    const std::uint8_t* e = dir + 32 * slot;
    if (e[2] == 0) continue;
    bytes.clear();
    ReadChain(fd, path, e[3], e[4], bytes);
    sum += ContentHash(bytes.data(), bytes.size());
  }
  close(fd);
  return sum;
}

double TimeBare(const std::vector<std::string>& images) {
  const auto t0 = std::chrono::steady_clock::now();
  std::uint64_t sum = 0;
  for (const std::string& image : images) sum += Bare(image);
  const double t = Seconds(std::chrono::steady_clock::now() - t0);
  if (sum == 0) Die("the sum of the hashes");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 6) {
    std::fprintf(stderr, "usage: dupes_bench LISTER DIR [ROUNDS] [IMAGES] [OTHER_LISTER]\n");
    return 2;
  }
  const std::string lister = argv[1], root = argv[2];
  const int rounds = argc > 3 ? std::max(3, std::atoi(argv[3])) : 15;
  const unsigned count = argc > 4 ? static_cast<unsigned>(std::max(100, std::atoi(argv[4]))) : 100000;
  const std::string other = argc > 5 ? argv[5] : "";
  const std::vector<std::string> images = MakeSmallTree(root, count, WriteImage);

  TimeBare(images);  // warm the caches
  TimeProcess({lister, "-r", "--dupes=files", root}, true);
  if (!other.empty()) TimeProcess({other, "-r", "--dupes=files", root}, true);
  std::vector<double> bare, ours, others;
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(TimeBare(images));
    ours.push_back(TimeProcess({lister, "-r", "--dupes=files", root}, true));
    if (!other.empty()) others.push_back(TimeProcess({other, "-r", "--dupes=files", root}, true));
  }
  const Stats b = Summary(bare), l = Summary(ours);
  const double n = static_cast<double>(images.size());
  std::printf("  %zu images (1-3 files of 1-3 sectors each, one in ten with a copy of another's file) in 100 folders,"
              " %d rounds; median (quartiles) per image\n",
              images.size(), rounds);
  std::printf("  bare reads and hashing:            %6.2f us (%.2f-%.2f)\n", b.median / n * 1e6, b.low / n * 1e6,
              b.high / n * 1e6);
  std::printf("  sektorskop-list -r --dupes=files:  %6.2f us (%.2f-%.2f)  ratio %.2f (%.2f-%.2f)\n",
              l.median / n * 1e6, l.low / n * 1e6, l.high / n * 1e6, l.median / b.median, l.low / b.high,
              l.high / b.low);
  if (!other.empty()) {
    const Stats o = Summary(others);
    std::printf("  other lister:                      %6.2f us (%.2f-%.2f)  ratio %.2f (%.2f-%.2f)\n",
                o.median / n * 1e6, o.low / n * 1e6, o.high / n * 1e6, o.median / b.median, o.low / b.high,
                o.high / b.low);
  }
  return 0;
}
