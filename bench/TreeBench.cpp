// The console lister on a whole collection: `sektorskop-list -r` over a
// tree of full-size images, in each of its outputs, against the minimal
// reads of the same images, side by side in one run:
//   tree_bench [--full] LISTER DIR [ROUNDS] [IMAGES] [OTHER_LISTER]
// makes the tree in DIR (which must not exist yet; IMAGES of them, 100 000
// unless given), then times ROUNDS rounds of each, alternating, after one
// round of each to warm the caches (OTHER_LISTER, another build of the
// lister, say an earlier one, takes its turns beside it, in every output):
// - minimal reads: for every image in the lister's order, the least a reader of
//   the directory must do: open, one positioned read of track 18 (the header
//   and every sector a chain can use), the walk of the chain in memory,
//   close, with the list of paths already in memory;
// - the lister: one process listing the whole tree (finding the folders and
//   images, sorting their names, reading, formatting), stdout to /dev/null;
//   once in each output: the raw bytes, --utf8, --petscii, --json, --c64;
//   and its search, walking and reading the same and printing only the
//   entries whose names hold 4711 (--find '*4711*').
// The images hold small directories (one to three sectors, 1 to 24
// entries), or with --full a full one each: all 18 sectors of track 18, 144
// entries, so that making the lines weighs as much as it ever can beside
// the reads. The images are full size (174 848 bytes) but sparse: only the
// block with the header and the directory is written, so the tree needs no
// gigabytes.
//
//   tree_bench --zip LISTER DIR [ROUNDS] [IMAGES]
// makes the same tree with each image in a zip of its own (NAME.zip holding
// NAME.d64, deflated by zlib at its default level) and times the lister's
// walk through them against a bare zlib inflate of the same bytes: open,
// one read of the file, the local header passed over, the member inflated
// as far as its directory (96 256 bytes), the chain walked, close.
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
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

#include "image/Geometry.h"

#include <zlib.h>

namespace {
using namespace bench;

constexpr off_t kImageSize = 174848;
constexpr off_t kTrack18 = D64Geometry.SectorOffset(18, 0);
constexpr std::size_t kSector = SectorBytes, kTrackSectors = 19;
// The directory's sectors in the order the 1541 fills them (an interleave
// of 3); a small directory keeps to the first three, in the first eight
// sectors of the track.
const std::uint8_t kChain[18] = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};

// Track 18 of image number i: the header, and a chain of one to three
// directory sectors with 1 to 24 entries, or with `full` all 18 sectors
// with 144 entries; names and sizes vary from image to image.
void Track18(unsigned i, bool full, std::uint8_t* t) {
  std::memset(t, 0, kTrackSectors * kSector);
  std::uint8_t* bam = t;
  bam[0] = 18;
  bam[1] = 1;
  bam[2] = 0x41;
  std::memset(bam + 0x90, 0xA0, 0x1B);
  const int n = std::snprintf(reinterpret_cast<char*>(bam + 0x90), 17, "DISK %u", i);
  bam[0x90 + n] = 0xA0;
  bam[0xA2] = static_cast<std::uint8_t>('0' + i % 10);
  bam[0xA3] = static_cast<std::uint8_t>('A' + i % 26);
  bam[0xA5] = '2';
  bam[0xA6] = 'A';
  for (unsigned track = 1; track <= 35; ++track)
    if (track != 18) bam[4 * track] = static_cast<std::uint8_t>((i + track) % 18);
  const unsigned sectors = full ? 18 : 1 + i % 3;
  const unsigned entries = full ? 144 : 1 + (i * 7) % (8 * sectors);
  for (unsigned s = 0; s < sectors; ++s) {
    std::uint8_t* sector = t + kSector * kChain[s];
    sector[0] = s + 1 < sectors ? 18 : 0;
    sector[1] = s + 1 < sectors ? kChain[s + 1] : 0xFF;
    for (unsigned slot = 0; slot < 8 && s * 8 + slot < entries; ++slot) {
      std::uint8_t* e = sector + 32 * slot;
      e[2] = static_cast<std::uint8_t>(0x80 + (i + slot) % 5 + (slot == 3 ? 0x40 : 0));
      e[3] = 17;
      std::memset(e + 5, 0xA0, 16);
      const unsigned number = i * 8 + s * 8 + slot;
      const int m = std::snprintf(reinterpret_cast<char*>(e + 5), 17, "%s%u", slot % 2 ? "GAME " : "PART-", number);
      e[5 + m] = 0xA0;
      e[30] = static_cast<std::uint8_t>((i + s + slot) % 250);
    }
  }
}

// Twenty folders of five subfolders of `perFolder` images each, names in
// mixed case, a few other files beside them; the images' paths in the
// lister's order (each folder's names in the order the lister sorts them).
std::vector<std::string> MakeTree(const std::string& root, unsigned images, bool full) {
  const char* const tops[] = {"Action", "adventure", "Arcade", "BASIC", "compilations", "Demos", "Educational",
                              "Graphics", "intros", "Magazines", "Music", "pirate", "Puzzle", "Racing",
                              "rpg", "Shooters", "simulation", "Sports", "Tools", "unsorted"};
  const unsigned folders = 20 * 5;
  const unsigned perFolder = images / folders;
  std::vector<std::string> paths;
  std::uint8_t track18[kTrackSectors * kSector];
  if (mkdir(root.c_str(), 0755) != 0) Die(root);
  unsigned i = 0;
  for (const char* top : tops) {
    const std::string t = root + "/" + top;
    if (mkdir(t.c_str(), 0755) != 0) Die(t);
    for (int sub = 0; sub < 5; ++sub) {
      const std::string folder = t + "/" + (sub % 2 ? "Disk set " : "disk-set-") + std::to_string(sub);
      if (mkdir(folder.c_str(), 0755) != 0) Die(folder);
      std::vector<std::pair<std::string, std::string>> names;  // lower-case key, name
      for (unsigned k = 0; k < perFolder; ++k, ++i) {
        std::string name = std::string(k % 3 == 0 ? "Game " : k % 3 == 1 ? "demo_" : "TOOL-") + std::to_string((i * 2654435761u) % 1000003) +
                           (k % 4 == 0 ? ".D64" : ".d64");
        std::string key = name;
        for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        names.emplace_back(std::move(key), std::move(name));
      }
      std::sort(names.begin(), names.end());
      for (auto& [key, name] : names) {
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) Die(path);
        Track18(static_cast<unsigned>(paths.size()), full, track18);
        if (pwrite(fd, track18, sizeof track18, kTrack18) != static_cast<ssize_t>(sizeof track18) ||
            ftruncate(fd, kImageSize) != 0)
          Die(path);
        close(fd);
        paths.push_back(path);
      }
      for (const char* other : {"readme.txt", "cover.png", "notes.nfo"}) {
        const int fd = open((folder + "/" + other).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
      }
    }
  }
  return paths;
}

// The minimal reads of one image: open, one read of track 18, the chain
// followed in memory, close; false when the image is not what was made.
bool BareRead(const std::string& path) {
  std::uint8_t track[kTrackSectors * kSector];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = pread(fd, track, sizeof track, kTrack18) == static_cast<ssize_t>(sizeof track);
  close(fd);
  unsigned s = 1;
  for (int n = 0; ok && n < 18; ++n) {
    const std::uint8_t* sector = track + kSector * s;
    if (sector[0] == 0 && sector[1] == 0xFF) return true;
    s = sector[1];
    ok = s < kTrackSectors;
  }
  return false;
}

double TimeBare(const std::vector<std::string>& paths) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::string& path : paths)
    if (!BareRead(path)) Die("bare read of " + path);
  return Seconds(std::chrono::steady_clock::now() - t0);
}

// The lister's outputs: the raw bytes (stdout is no terminal), then each
// option that picks another; then a search.
const std::vector<std::vector<std::string>> kForms = {{}, {"--utf8"}, {"--petscii"}, {"--json"}, {"--c64"},
                                                      {"--find", "*4711*"}};
const std::size_t kFormCount = kForms.size();

double TimeLister(const std::string& lister, const std::string& root, const std::vector<std::string>& form) {
  std::vector<std::string> args = {lister, "-r"};
  args.insert(args.end(), form.begin(), form.end());
  args.push_back(root);
  return TimeProcess(std::move(args), true);
}


// A zip of one stored name and its deflated bytes, as zip writes it: local
// header, data, central directory entry, end record.
std::string ZipOf(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> packed(compressBound(bytes.size()));
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) Die("deflateInit2");
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) Die("deflate");
  packed.resize(z.total_out);
  deflateEnd(&z);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  std::string out;
  const auto u16 = [&](unsigned v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8 & 0xFF); };
  const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  const auto header = [&](bool central) {
    u32(central ? 0x02014b50 : 0x04034b50);
    if (central) u16(20);
    u16(20); u16(0); u16(8); u16(0); u16(0x21);  // version, flags, deflate, time, date
    u32(crc); u32(static_cast<std::uint32_t>(packed.size())); u32(static_cast<std::uint32_t>(bytes.size()));
    u16(static_cast<unsigned>(name.size())); u16(0);
    if (central) { u16(0); u16(0); u16(0); u32(0); u32(0); }  // comment, disk, attributes, local header at 0
    out += name;
  };
  header(false);
  out.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  const std::size_t central = out.size();
  header(true);
  const std::size_t centralSize = out.size() - central;
  u32(0x06054b50); u16(0); u16(0); u16(1); u16(1);
  u32(static_cast<std::uint32_t>(centralSize)); u32(static_cast<std::uint32_t>(central)); u16(0);
  return out;
}

// The tree of MakeTree with every image NAME.d64 as NAME.zip instead.
std::vector<std::string> MakeZipTree(const std::string& root, unsigned images) {
  std::vector<std::string> paths = MakeTree(root, images, false);
  std::vector<std::uint8_t> image(kImageSize);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string& path = paths[i];
    Track18(static_cast<unsigned>(i), false, image.data() + D64Geometry.SectorOffset(18, 0));
    const std::size_t slash = path.rfind('/');
    const std::string zip = path.substr(0, path.size() - 4) + ".zip";
    const std::string bytes = ZipOf(path.substr(slash + 1), image);
    const int fd = open(zip.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Die(zip);
    close(fd);
    unlink(path.c_str());
    path = zip;
  }
  return paths;
}

// The bare zlib read of one zipped image: open, one read of the file, the
// local header passed over, inflate to the end of track 18, the chain
// walked, close.
bool BareZipRead(const std::string& path, std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& image) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  file.resize(static_cast<std::size_t>(st.st_size));
  ok = ok && pread(fd, file.data(), file.size(), 0) == static_cast<ssize_t>(file.size());
  close(fd);
  if (!ok || file.size() < 30) return false;
  const std::size_t data = 30 + (file[26] | file[27] << 8) + (file[28] | file[29] << 8);
  const std::size_t want = D64Geometry.SectorOffset(19, 0);
  image.resize(want);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = file.data() + data;
  z.avail_in = static_cast<uInt>(file.size() - data);
  z.next_out = image.data();
  z.avail_out = static_cast<uInt>(want);
  const int r = inflate(&z, Z_SYNC_FLUSH);
  inflateEnd(&z);
  if ((r != Z_OK && r != Z_STREAM_END) || z.avail_out != 0) return false;
  const std::uint8_t* track = image.data() + D64Geometry.SectorOffset(18, 0);
  unsigned s = 1;
  for (int n = 0; n < 4; ++n) {
    const std::uint8_t* sector = track + SectorBytes * s;
    if (sector[0] == 0 && sector[1] == 0xFF) return true;
    s = sector[1];
    if (s >= 19) return false;
  }
  return false;
}

double TimeBareZip(const std::vector<std::string>& paths) {
  std::vector<std::uint8_t> file, image;
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::string& path : paths)
    if (!BareZipRead(path, file, image)) Die("bare zip read of " + path);
  return Seconds(std::chrono::steady_clock::now() - t0);
}

int ZipMain(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: tree_bench --zip LISTER DIR [ROUNDS] [IMAGES]\n");
    return 2;
  }
  const std::string lister = argv[2], root = argv[3];
  const int rounds = argc > 4 ? std::max(3, std::atoi(argv[4])) : 15;
  const unsigned images = argc > 5 ? static_cast<unsigned>(std::max(100, std::atoi(argv[5]))) : 100000;
  const std::vector<std::string> paths = MakeZipTree(root, images);
  // The listing is checked once: every zip's member listed, none failed.
  {
    const std::string check = root + ".check";
    const std::string command = "'" + lister + "' -r '" + root + "' > '" + check + "'";
    if (std::system(command.c_str()) != 0) Die("the lister failed on the zipped tree");
    std::FILE* f = std::fopen(check.c_str(), "rb");
    std::size_t lines = 0;
    for (int c; f && (c = std::fgetc(f)) != EOF;) lines += c == '=' ? 1 : 0;  // "==> " and " <==": 4 each
    if (f) std::fclose(f);
    std::remove(check.c_str());
    if (lines != 4 * paths.size()) Die("the lister did not list every zipped image");
  }
  TimeBareZip(paths);  // warm the caches
  TimeLister(lister, root, {});
  std::vector<double> bare, text;
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(TimeBareZip(paths));
    text.push_back(TimeLister(lister, root, {}));
  }
  const Stats b = Summary(bare), t = Summary(text);
  const double n = static_cast<double>(paths.size());
  std::printf("  %zu zipped images in 100 folders, %d rounds; median (quartiles) per image\n", paths.size(), rounds);
  std::printf("  bare zlib inflate:       %6.2f us (%.2f-%.2f)\n", b.median / n * 1e6, b.low / n * 1e6, b.high / n * 1e6);
  std::printf("  sektorskop-list -r:      %6.2f us (%.2f-%.2f)  ratio %.2f (%.2f-%.2f)\n", t.median / n * 1e6,
              t.low / n * 1e6, t.high / n * 1e6, t.median / b.median, t.low / b.high, t.high / b.low);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--zip") return ZipMain(argc, argv);
  const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
  if (full) {
    --argc;
    ++argv;
  }
  if (argc < 3 || argc > 6) {
    std::fprintf(stderr, "usage: tree_bench [--full] LISTER DIR [ROUNDS] [IMAGES] [OTHER_LISTER]\n");
    return 2;
  }
  const std::string root = argv[2];
  const int rounds = argc > 3 ? std::max(3, std::atoi(argv[3])) : 15;
  const unsigned images = argc > 4 ? static_cast<unsigned>(std::max(100, std::atoi(argv[4]))) : 100000;
  std::vector<std::string> listers = {argv[1]};
  if (argc > 5) listers.push_back(argv[5]);
  const std::vector<std::string> paths = MakeTree(root, images, full);

  TimeBare(paths);  // warm the caches
  for (const std::string& lister : listers)
    for (const std::vector<std::string>& form : kForms) TimeLister(lister, root, form);
  std::vector<double> bare;
  std::vector<std::vector<double>> times(listers.size() * kFormCount);
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(TimeBare(paths));
    for (std::size_t l = 0; l < listers.size(); ++l)
      for (std::size_t f = 0; f < kFormCount; ++f) times[l * kFormCount + f].push_back(TimeLister(listers[l], root, kForms[f]));
  }
  const Stats b = Summary(bare);
  const double n = static_cast<double>(paths.size());
  std::printf("  %zu images of %s in 100 folders, %d rounds; median (quartiles) per image\n", paths.size(),
              full ? "144 entries" : "1 to 24 entries", rounds);
  std::printf("  %-36s %7.2f us (%.2f-%.2f)\n", "minimal reads:", b.median / n * 1e6, b.low / n * 1e6, b.high / n * 1e6);
  for (std::size_t l = 0; l < listers.size(); ++l)
    for (std::size_t f = 0; f < kFormCount; ++f) {
      const Stats t = Summary(times[l * kFormCount + f]);
      std::string name = l ? "other lister -r" : "sektorskop-list -r";
      for (const std::string& arg : kForms[f]) name += " " + (arg.find('*') != std::string::npos ? "'" + arg + "'" : arg);
      name += ":";
      std::printf("  %-36s %7.2f us (%.2f-%.2f)  ratio %.2f (%.2f-%.2f)\n", name.c_str(), t.median / n * 1e6,
                  t.low / n * 1e6, t.high / n * 1e6, t.median / b.median, t.low / b.high, t.high / b.low);
    }
  return 0;
}
