// The lister's --extract on a whole collection: `sektorskop-list -r
// --extract OUT TREE` over a tree of 100 000 sparse images with a few small
// files each, against the least work that gives the same files, side by
// side in one run:
//   extract_bench LISTER DIR [ROUNDS] [IMAGES]
// makes the tree in DIR/tree (DIR must not exist yet), then times ROUNDS
// rounds of each, alternating, after one round of each to warm the caches;
// what a round wrote is removed before the next, untimed.
// - bare: for every image in the lister's order, with the list of paths in
//   memory: open it, read the directory sector and each sector of each file
//   with one positioned read each, close it; make the image's folder and
//   write each file to a new file there (open exclusively, write, close);
// - the lister: one process that finds the folders and images, sorts their
//   names, reads the directory and the files' chains and writes the same
//   files under the same names.
// The bare side's reads alone are timed too, to show what the writing costs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/SmallImages.h"

#include "image/Geometry.h"

namespace {
using namespace bench;

struct Image {
  std::string path;
  std::string stem;
};

// Image number i: one to three files of one to three sectors each, the
// second a SEQ file.
void WriteImage(unsigned i, const std::string& path) {
  WriteSmallImage(
      path, 1 + i % 3,
      [i](unsigned f) {
        return SmallFile{static_cast<std::uint8_t>(f == 1 ? 0x81 : 0x82), 1 + (i + f) % 3,
                         static_cast<std::uint8_t>(2 + (i * 37 + f) % 254)};
      },
      [i](unsigned f, unsigned s, std::uint8_t* sector) {
        for (int b = 2; b < 256; ++b) sector[b] = static_cast<std::uint8_t>(i + f + s + b);
      });
}

// The tree's images with the stems of their names.
std::vector<Image> MakeTree(const std::string& root, unsigned images) {
  std::vector<Image> list;
  for (std::string& path : MakeSmallTree(root, images, WriteImage)) {
    const std::size_t slash = path.rfind('/');
    list.push_back({path, path.substr(slash + 1, path.size() - slash - 1 - 4)});  // without ".d64"
  }
  return list;
}

// The bare work for one image; `out` empty for the reads alone.
void Bare(const Image& image, const std::string& out) {
  const int fd = open(image.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(image.path);
  std::uint8_t dir[256];
  if (pread(fd, dir, 256, D64Geometry.SectorOffset(18, 1)) != 256) Die(image.path);
  std::string folder;
  if (!out.empty()) {
    folder = out + "/" + image.stem;
    if (mkdir(folder.c_str(), 0777) != 0) Die(folder);
  }
  std::vector<std::uint8_t> bytes;
  for (int slot = 0; slot < 8; ++slot) {
    const std::uint8_t* e = dir + 32 * slot;
    if (e[2] == 0) continue;
    bytes.clear();
    ReadChain(fd, image.path, e[3], e[4], bytes);
    if (out.empty()) continue;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(e + 5), 16);
    std::string name(reinterpret_cast<const char*>(e + 5), length);
    name.erase(name.find('\xA0'));
    name += e[2] == 0x81 ? ".seq" : ".prg";
    const std::string path = folder + "/" + name;
    const int w = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (w < 0 || write(w, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Die(path);
    close(w);
  }
  close(fd);
}


// Removes what a round wrote, and lets the file system settle before the
// next round, so that neither side pays for the other's files.
void Clear(const std::string& out) {
  std::error_code ec;
  if (!out.empty()) std::filesystem::remove_all(out, ec);
  sync();
}

double TimeBare(const std::vector<Image>& images, const std::string& out) {
  Clear(out);
  const auto t0 = std::chrono::steady_clock::now();
  if (!out.empty() && mkdir(out.c_str(), 0777) != 0) Die(out);
  for (const Image& image : images) Bare(image, out);
  return Seconds(std::chrono::steady_clock::now() - t0);
}

double TimeLister(const std::string& lister, const std::string& root, const std::string& out,
                  std::size_t expectedImages) {
  Clear(out);
  const double t = TimeProcess({lister, "-r", "--extract", out, root}, true);
  std::size_t folders = 0;
  for (const auto& item : std::filesystem::directory_iterator(out)) folders += item.is_directory();
  if (folders != expectedImages) {
    std::fprintf(stderr, "the lister made %zu folders, not %zu\n", folders, expectedImages);
    std::exit(1);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: extract_bench LISTER DIR [ROUNDS] [IMAGES]\n");
    return 2;
  }
  const std::string lister = argv[1], dir = argv[2];
  const int rounds = argc > 3 ? std::max(3, std::atoi(argv[3])) : 7;
  const unsigned count = argc > 4 ? static_cast<unsigned>(std::max(100, std::atoi(argv[4]))) : 100000;
  if (mkdir(dir.c_str(), 0755) != 0) Die(dir);
  const std::string root = dir + "/tree", out = dir + "/out";
  const std::vector<Image> images = MakeTree(root, count);

  TimeBare(images, out);  // warm the caches
  TimeLister(lister, root, out, images.size());
  std::vector<double> reads, bare, ours;
  for (int r = 0; r < rounds; ++r) {
    reads.push_back(TimeBare(images, ""));
    bare.push_back(TimeBare(images, out));
    ours.push_back(TimeLister(lister, root, out, images.size()));
  }
  Clear(out);
  const Stats a = Summary(reads), b = Summary(bare), l = Summary(ours);
  const double n = static_cast<double>(images.size());
  std::printf("  %zu images (1-3 files of 1-3 sectors each) in 100 folders, %d rounds; median (quartiles) per image\n",
              images.size(), rounds);
  std::printf("  bare reads alone:             %6.2f us (%.2f-%.2f)\n", a.median / n * 1e6, a.low / n * 1e6,
              a.high / n * 1e6);
  std::printf("  bare reads and writes:        %6.2f us (%.2f-%.2f)\n", b.median / n * 1e6, b.low / n * 1e6,
              b.high / n * 1e6);
  std::printf("  sektorskop-list -r --extract: %6.2f us (%.2f-%.2f)  ratio %.2f (%.2f-%.2f)\n", l.median / n * 1e6,
              l.low / n * 1e6, l.high / n * 1e6, l.median / b.median, l.low / b.high, l.high / b.low);
  return 0;
}
