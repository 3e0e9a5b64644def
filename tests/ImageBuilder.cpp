#include "tests/ImageBuilder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {
constexpr std::size_t Track18 = 17 * 21 * 256;
}

std::size_t ImageBuilder::SectorCount(int tracks) {
  std::size_t n = 0;
  for (int t = 1; t <= tracks; ++t) n += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
  return n;
}

ImageBuilder::ImageBuilder(int tracks, bool errorBytes) {
  const std::size_t sectors = SectorCount(tracks);
  bytes_.assign(sectors * 256 + (errorBytes ? sectors : 0), 0);
  if (errorBytes) std::fill(bytes_.begin() + sectors * 256, bytes_.end(), 0x01);
  std::uint8_t* bam = Sector(0);
  bam[0] = 18;
  bam[1] = 1;
  bam[2] = 0x41;  // 'A': DOS version
  std::fill(bam + 0x90, bam + 0xAB, 0xA0);
  Name("");
  Id(std::string("AB\xA0" "2A", 5));
  Link(1, 0, 0xFF);
}

std::uint8_t* ImageBuilder::Sector(std::uint8_t sector) { return bytes_.data() + Track18 + 256 * sector; }

ImageBuilder& ImageBuilder::Name(std::string_view name) {
  std::string padded = PaddedName(name);
  std::copy(padded.begin(), padded.end(), Sector(0) + 0x90);
  return *this;
}

ImageBuilder& ImageBuilder::Id(std::string_view id5) {
  std::copy_n(id5.begin(), std::min<std::size_t>(id5.size(), 5), Sector(0) + 0xA2);
  return *this;
}

ImageBuilder& ImageBuilder::Link(std::uint8_t sector, std::uint8_t nextTrack, std::uint8_t nextSector) {
  Sector(sector)[0] = nextTrack;
  Sector(sector)[1] = nextSector;
  return *this;
}

ImageBuilder& ImageBuilder::Entry(std::uint8_t sector, int slot, std::uint8_t type, std::string_view name,
                                  std::uint16_t blocks) {
  std::uint8_t* e = Sector(sector) + 32 * slot;
  e[2] = type;
  e[3] = 17;
  e[4] = 0;
  std::string padded = PaddedName(name);
  std::copy(padded.begin(), padded.end(), e + 5);
  e[30] = static_cast<std::uint8_t>(blocks & 0xFF);
  e[31] = static_cast<std::uint8_t>(blocks >> 8);
  return *this;
}

ImageBuilder& ImageBuilder::File(std::uint8_t sector, int slot, std::uint8_t track, std::uint8_t firstSector,
                                 std::string_view bytes) {
  std::size_t offset = 0;
  for (int t = 1; t < track; ++t) offset += (t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17) * 256;
  const std::size_t sectors = std::max<std::size_t>(1, (bytes.size() + 253) / 254);
  for (std::size_t k = 0; k < sectors; ++k) {
    std::uint8_t* data = bytes_.data() + offset + 256 * (firstSector + k);
    const std::size_t from = 254 * k, n = std::min<std::size_t>(254, bytes.size() - std::min(from, bytes.size()));
    const bool last = k + 1 == sectors;
    data[0] = last ? 0 : track;
    data[1] = static_cast<std::uint8_t>(last ? n + 1 : firstSector + k + 1);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())), n, data + 2);
  }
  std::uint8_t* e = Sector(sector) + 32 * slot;
  e[3] = track;
  e[4] = firstSector;
  e[30] = static_cast<std::uint8_t>(sectors);
  e[31] = 0;
  return *this;
}

ImageBuilder& ImageBuilder::BlankBam() {
  for (int t = 1; t <= 35; ++t) {
    const int sectors = t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
    std::uint8_t* entry = Sector(0) + 4 * t;
    std::uint32_t bits = (1u << sectors) - 1;
    if (t == 18) bits &= ~3u;  // the header and the first directory sector are used
    entry[0] = static_cast<std::uint8_t>(t == 18 ? sectors - 2 : sectors);
    entry[1] = static_cast<std::uint8_t>(bits);
    entry[2] = static_cast<std::uint8_t>(bits >> 8);
    entry[3] = static_cast<std::uint8_t>(bits >> 16);
  }
  return *this;
}

ImageBuilder& ImageBuilder::TrackFree(int track, std::uint8_t count) {
  Sector(0)[4 * track] = count;
  return *this;
}

ImageBuilder& ImageBuilder::Chain(const std::vector<std::uint8_t>& sectors) {
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    if (i + 1 < sectors.size())
      Link(sectors[i], 18, sectors[i + 1]);
    else
      Link(sectors[i], 0, 0xFF);
  }
  return *this;
}

void ImageBuilder::Write(const std::filesystem::path& file, std::size_t length) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()),
            static_cast<std::streamsize>(std::min(length, bytes_.size())));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

namespace {
class Random {
 public:
  explicit Random(std::uint32_t seed) : x_(seed | 1) {}
  std::uint32_t Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return x_;
  }
  unsigned Below(unsigned n) { return Next() % n; }

 private:
  std::uint32_t x_;
};

std::string RandomName(Random& r) {
  // The bytes that print as themselves in every form but the lower/upper-
  // case set: space to '[', without the quote.
  static const std::string plain = " !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[";
  static const std::string others("\"\\]^_`az~\x7F\x01\x0D\x12\x92\x9D\xA0\xA1\xC1\xDA\xE0\xFF\0", 22);
  std::string name(16, '\xA0');
  const unsigned kind = r.Below(8);
  if (kind == 7) {
    for (char& c : name) c = static_cast<char>(r.Next() >> 13);
    return name;
  }
  const unsigned length = kind == 6 ? 16 : r.Below(17);
  for (unsigned i = 0; i < length; ++i) name[i] = plain[r.Below(static_cast<unsigned>(plain.size()))];
  if (kind == 4) name[r.Below(16)] = others[r.Below(static_cast<unsigned>(others.size()))];
  if (kind == 5)
    for (unsigned i = length + 1; i < 16; ++i)
      if (r.Below(2)) name[i] = static_cast<char>(r.Next() >> 13);
  return name;
}
}  // namespace

ImageBuilder RandomDirectory(std::uint32_t seed) {
  Random r(seed);
  ImageBuilder image;
  image.Name(RandomName(r));
  std::string id = RandomName(r).substr(0, 5);
  if (r.Below(2)) id[2] = '\xA0';
  image.Id(id);
  for (int t = 1; t <= 35; ++t) image.TrackFree(t, static_cast<std::uint8_t>(r.Below(3) ? r.Below(22) : r.Next()));
  // The sectors in the order the 1541 fills them, as many as asked.
  static const std::vector<std::uint8_t> order = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};
  const std::vector<std::uint8_t> chain(order.begin(), order.begin() + 1 + r.Below(18));
  image.Chain(chain);
  static const std::uint16_t edges[] = {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535};
  for (const std::uint8_t sector : chain) {
    for (int slot = 0; slot < 8; ++slot) {
      if (r.Below(10) == 0) continue;
      std::uint16_t blocks = 0;
      switch (r.Below(6)) {
        case 0: blocks = static_cast<std::uint16_t>(r.Below(10)); break;
        case 1: blocks = static_cast<std::uint16_t>(10 + r.Below(90)); break;
        case 2:
        case 3: blocks = static_cast<std::uint16_t>(100 + r.Below(900)); break;
        case 4: blocks = static_cast<std::uint16_t>(1000 + r.Below(64536)); break;
        default: blocks = edges[r.Below(10)];
      }
      // The usual types, closed or not, locked or not, and any byte at all.
      const std::uint8_t type = r.Below(4) ? static_cast<std::uint8_t>(r.Below(5) | 0x40 * r.Below(2) | 0x80 * (r.Below(4) != 0))
                                           : static_cast<std::uint8_t>(r.Next());
      image.Entry(sector, slot, type, RandomName(r), blocks);
      std::uint8_t* e = image.Sector(sector) + 32 * slot;
      e[3] = static_cast<std::uint8_t>(r.Next());
      e[4] = static_cast<std::uint8_t>(r.Next());
    }
  }
  return image;
}

std::string PaddedName(std::string_view name) {
  std::string padded(name.substr(0, 16));
  padded.resize(16, '\xA0');
  return padded;
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0;; ++attempt) {
    path_ = std::filesystem::temp_directory_path() / ("sk-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(path_)) break;
    if (attempt > 100) throw std::runtime_error("cannot make a temporary folder");
  }
}

std::filesystem::path Exact(const std::filesystem::path& path) {
#ifdef _WIN32
  return L"\\\\?\\" + std::filesystem::absolute(path).wstring();
#else
  return path;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // In the exact form, so that names the Win32 rules would change (a
  // trailing dot or space) go too.
  std::filesystem::remove_all(Exact(path_), ec);
}

// --- The other drives' disks -------------------------------------------------
// The layouts of ../shared/formats.md, written out here on their own: the
// reader's geometries are what the tests hold against them.

namespace {
int Zone1541(int track) { return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17; }
int Zone8050(int track) { return track <= 39 ? 29 : track <= 53 ? 27 : track <= 64 ? 25 : 23; }
}  // namespace

DiskBuilder::DiskBuilder(Kind kind, bool errorBytes) : kind_(kind) {
  std::size_t sectors = 0;
  for (int t = 1; t <= Tracks(); ++t) sectors += static_cast<std::size_t>(SectorsOn(t));
  bytes_.assign(sectors * 256 + (errorBytes ? sectors : 0), 0);
  if (errorBytes) std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(sectors * 256), bytes_.end(), 0x01);
  std::uint8_t* h = At(HeaderTrack(), 0);
  switch (kind_) {
    case Kind::D71:
      h[0] = 18, h[1] = 1, h[2] = 'A', h[3] = 0x80;
      std::fill(h + 0x90, h + 0xAB, 0xA0);
      Id(std::string("71\xA0" "2A", 5));
      break;
    case Kind::D81:
      h[0] = 40, h[1] = 3, h[2] = 'D';
      std::fill(h + 0x04, h + 0x1D, 0xA0);
      Id(std::string("81\xA0" "3D", 5));
      for (int s = 1; s <= 2; ++s) {
        std::uint8_t* bam = At(40, s);
        bam[0] = s == 1 ? 40 : 0, bam[1] = s == 1 ? 2 : 0xFF;
        bam[2] = 'D', bam[3] = 0xBB, bam[4] = '8', bam[5] = '1', bam[6] = 0xC0;
      }
      break;
    case Kind::D80:
    case Kind::D82: {
      h[0] = 38, h[1] = 0, h[2] = 'C';
      std::fill(h + 0x06, h + 0x21, 0xA0);
      Id(std::string("80\xA0" "2C", 5));
      const int bams = kind_ == Kind::D80 ? 2 : 4;
      for (int i = 0; i < bams; ++i) {
        std::uint8_t* bam = At(38, 3 * i);
        const bool last = i + 1 == bams;
        bam[0] = last ? 39 : 38, bam[1] = last ? 1 : 3 * (i + 1);
        bam[2] = 'C';
        bam[4] = static_cast<std::uint8_t>(1 + 50 * i);
        bam[5] = static_cast<std::uint8_t>(std::min(51 + 50 * i, Tracks() + 1));
      }
      break;
    }
  }
  Name("");
  FormatDirectory(0, 0);
}

int DiskBuilder::Tracks() const {
  switch (kind_) {
    case Kind::D71: return 70;
    case Kind::D81: return 80;
    case Kind::D80: return 77;
    case Kind::D82: return 154;
  }
  return 0;
}

int DiskBuilder::SectorsOn(int track) const {
  switch (kind_) {
    case Kind::D71: return Zone1541(track > 35 ? track - 35 : track);
    case Kind::D81: return 40;
    case Kind::D80:
    case Kind::D82: return Zone8050(track > 77 ? track - 77 : track);
  }
  return 0;
}

std::size_t DiskBuilder::Offset(int track, int sector) const {
  std::size_t n = 0;
  for (int t = 1; t < track; ++t) n += static_cast<std::size_t>(SectorsOn(t));
  return (n + static_cast<std::size_t>(sector)) * 256;
}

int DiskBuilder::HeaderTrack() const { return kind_ == Kind::D71 ? 18 : kind_ == Kind::D81 ? 40 : 39; }

DiskBuilder::Place DiskBuilder::Directory() const { return {HeaderTrack(), kind_ == Kind::D81 ? 3 : 1}; }

DiskBuilder& DiskBuilder::Name(std::string_view name) {
  const std::string padded = PaddedName(name);
  const std::size_t at = kind_ == Kind::D71 ? 0x90 : kind_ == Kind::D81 ? 0x04 : 0x06;
  std::copy(padded.begin(), padded.end(), At(HeaderTrack(), 0) + at);
  return *this;
}

DiskBuilder& DiskBuilder::Id(std::string_view id5) {
  const std::size_t at = kind_ == Kind::D71 ? 0xA2 : kind_ == Kind::D81 ? 0x16 : 0x18;
  std::copy_n(id5.begin(), std::min<std::size_t>(id5.size(), 5), At(HeaderTrack(), 0) + at);
  return *this;
}

std::uint8_t* DiskBuilder::BamEntry(int track, int partition, int& bitmapBytes, std::uint8_t*& count) {
  switch (kind_) {
    case Kind::D71:
      bitmapBytes = 3;
      if (track <= 35) {
        count = At(18, 0) + 4 * track;
        return count + 1;
      }
      count = At(18, 0) + 0xDD + (track - 36);
      return At(53, 0) + 3 * (track - 36);
    case Kind::D81: {
      bitmapBytes = 5;
      const int bamTrack = partition ? partition : 40;
      count = At(bamTrack, track <= 40 ? 1 : 2) + 0x10 + 6 * ((track - 1) % 40);
      return count + 1;
    }
    case Kind::D80:
    case Kind::D82:
      bitmapBytes = 4;
      count = At(38, 3 * ((track - 1) / 50)) + 6 + 5 * ((track - 1) % 50);
      return count + 1;
  }
  return nullptr;
}

void DiskBuilder::Use(int track, int sector, int partition) {
  int n = 0;
  std::uint8_t* count = nullptr;
  std::uint8_t* bitmap = BamEntry(track, partition, n, count);
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (sector % 8));
  if (bitmap[sector / 8] & bit) {
    bitmap[sector / 8] = static_cast<std::uint8_t>(bitmap[sector / 8] & ~bit);
    --*count;
  }
}

void DiskBuilder::FormatDirectory(int partition, int partitionTracks) {
  // Every sector free (in a sub-directory only those of the partition),
  // then the format's own sectors used.
  const int first = partition, last = partition + partitionTracks;
  for (int t = 1; t <= Tracks(); ++t) {
    int n = 0;
    std::uint8_t* count = nullptr;
    std::uint8_t* bitmap = BamEntry(t, partition, n, count);
    const bool inside = !partition || (t >= first && t < last);
    *count = 0;
    std::fill(bitmap, bitmap + n, 0);
    if (!inside) continue;
    for (int s = 0; s < SectorsOn(t); ++s) bitmap[s / 8] = static_cast<std::uint8_t>(bitmap[s / 8] | 1u << (s % 8));
    *count = static_cast<std::uint8_t>(SectorsOn(t));
  }
  switch (kind_) {
    case Kind::D71:
      Use(18, 0, 0), Use(18, 1, 0);
      for (int s = 0; s < SectorsOn(53); ++s) Use(53, s, 0);
      break;
    case Kind::D81:
      for (int s = 0; s <= 3; ++s) Use(partition ? partition : 40, s, partition);
      break;
    case Kind::D80:
    case Kind::D82:
      for (int i = 0; i < (kind_ == Kind::D80 ? 2 : 4); ++i) Use(38, 3 * i, 0);
      Use(39, 0, 0), Use(39, 1, 0);
      break;
  }
  const Place dir = partition ? Place{partition, 3} : Directory();
  At(dir.track, dir.sector)[0] = 0;
  At(dir.track, dir.sector)[1] = 0xFF;
}

int DiskBuilder::FreeCount(int track, int partition) {
  int n = 0;
  std::uint8_t* count = nullptr;
  BamEntry(track, partition, n, count);
  return *count;
}

DiskBuilder& DiskBuilder::SetFreeCount(int track, int count, int partition) {
  int n = 0;
  std::uint8_t* at = nullptr;
  BamEntry(track, partition, n, at);
  *at = static_cast<std::uint8_t>(count);
  return *this;
}

std::uint8_t* DiskBuilder::FreeSlot(int partition) {
  Place at = partition ? Place{partition, 3} : Directory();
  for (;;) {
    std::uint8_t* sector = At(at.track, at.sector);
    for (int slot = 0; slot < 8; ++slot)
      if (sector[32 * slot + 2] == 0) return sector + 32 * slot;
    if (sector[0] == 0) {
      // A further directory sector, the next one of the track.
      const Place next{at.track, at.sector + 1};
      if (next.sector >= SectorsOn(at.track)) throw std::runtime_error("the directory is full");
      sector[0] = static_cast<std::uint8_t>(next.track);
      sector[1] = static_cast<std::uint8_t>(next.sector);
      At(next.track, next.sector)[0] = 0;
      At(next.track, next.sector)[1] = 0xFF;
      Use(next.track, next.sector, partition);
      at = next;
      continue;
    }
    at = kind_ == Kind::D71 ? Place{18, sector[1]} : Place{sector[0], sector[1]};
  }
}

// An entry's bytes from its type on: the type byte, the first track and
// sector, the name padded with 0xA0 and the size in sectors.
static void FillEntry(std::uint8_t* entry, std::uint8_t type, int track, int sector, std::string_view name,
                      std::size_t sectors) {
  entry[2] = type;
  entry[3] = static_cast<std::uint8_t>(track);
  entry[4] = static_cast<std::uint8_t>(sector);
  const std::string padded = PaddedName(name);
  std::copy(padded.begin(), padded.end(), entry + 5);
  entry[30] = static_cast<std::uint8_t>(sectors);
  entry[31] = static_cast<std::uint8_t>(sectors >> 8);
}

DiskBuilder& DiskBuilder::File(std::uint8_t type, std::string_view name, const std::vector<std::uint8_t>& data,
                               int track, int sector, int partition) {
  const std::size_t sectors = std::max<std::size_t>(1, (data.size() + 253) / 254);
  std::uint8_t* entry = FreeSlot(partition);
  int t = track, s = sector;
  for (std::size_t i = 0; i < sectors; ++i) {
    std::uint8_t* block = At(t, s);
    Use(t, s, partition);
    const std::size_t from = i * 254, n = std::min<std::size_t>(254, data.size() - std::min(from, data.size()));
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(std::min(from, data.size())), n, block + 2);
    int nt = t, ns = s + 1;
    if (ns == SectorsOn(t)) ++nt, ns = 0;
    if (i + 1 < sectors) {
      block[0] = static_cast<std::uint8_t>(nt), block[1] = static_cast<std::uint8_t>(ns);
    } else {
      block[0] = 0, block[1] = static_cast<std::uint8_t>(n + 1);
    }
    t = nt, s = ns;
  }
  FillEntry(entry, type, track, sector, name, sectors);
  return *this;
}

DiskBuilder& DiskBuilder::Partition(std::string_view name, int track, int sector, int sectors, bool subdirectory) {
  std::uint8_t* entry = FreeSlot(0);
  int t = track, s = sector;
  for (int i = 0; i < sectors; ++i) {
    Use(t, s, 0);
    if (++s == SectorsOn(t)) ++t, s = 0;
  }
  FillEntry(entry, 0x85, track, sector, name, static_cast<std::size_t>(sectors));
  if (!subdirectory) return *this;
  // The sub-directory's header, as the disk's at 40/0, and its BAM sectors.
  std::uint8_t* h = At(track, 0);
  std::fill(h, h + 256, 0);
  h[0] = static_cast<std::uint8_t>(track), h[1] = 3, h[2] = 'D';
  std::fill(h + 0x04, h + 0x1D, 0xA0);
  std::copy(entry + 5, entry + 5 + 16, h + 0x04);  // the partition's name
  h[0x16] = 'P', h[0x17] = 'T', h[0x19] = '3', h[0x1A] = 'D';
  for (int b = 1; b <= 2; ++b) {
    std::uint8_t* bam = At(track, b);
    std::fill(bam, bam + 256, 0);
    bam[0] = b == 1 ? static_cast<std::uint8_t>(track) : 0, bam[1] = b == 1 ? 2 : 0xFF;
    bam[2] = 'D', bam[3] = 0xBB, bam[4] = 'P', bam[5] = 'T', bam[6] = 0xC0;
  }
  std::fill(At(track, 3), At(track, 3) + 256, 0);
  FormatDirectory(track, sectors / 40);
  return *this;
}

void DiskBuilder::Write(const std::filesystem::path& file, std::size_t length) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(std::min(length, bytes_.size())));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::uint8_t> TapeImage(std::string_view tapeName, const std::vector<TapeFile>& files, int slots) {
  const int n = std::max<int>(slots, static_cast<int>(files.size()));
  std::vector<std::uint8_t> t(0x40 + 32 * static_cast<std::size_t>(n), 0);
  const std::string signature = "C64 tape image file";
  std::copy(signature.begin(), signature.end(), t.begin());
  t[0x20] = 0x01, t[0x21] = 0x01;
  t[0x22] = static_cast<std::uint8_t>(n), t[0x23] = static_cast<std::uint8_t>(n >> 8);
  t[0x24] = static_cast<std::uint8_t>(files.size()), t[0x25] = static_cast<std::uint8_t>(files.size() >> 8);
  std::fill(t.begin() + 0x28, t.begin() + 0x40, ' ');
  std::copy_n(tapeName.begin(), std::min<std::size_t>(tapeName.size(), 24), t.begin() + 0x28);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TapeFile& f = files[i];
    std::uint8_t* slot = t.data() + 0x40 + 32 * i;
    const auto offset = static_cast<std::uint32_t>(t.size());
    slot[0] = 1, slot[1] = 0x82;
    slot[2] = static_cast<std::uint8_t>(f.start), slot[3] = static_cast<std::uint8_t>(f.start >> 8);
    const auto end = static_cast<std::uint16_t>(f.start + 1);
    slot[4] = static_cast<std::uint8_t>(end), slot[5] = static_cast<std::uint8_t>(end >> 8);
    for (int k = 0; k < 4; ++k) slot[8 + k] = static_cast<std::uint8_t>(offset >> (8 * k));
    std::fill(slot + 16, slot + 32, ' ');
    std::copy_n(f.name.begin(), std::min<std::size_t>(f.name.size(), 16), slot + 16);
    t.insert(t.end(), f.data.begin(), f.data.end());
  }
  return t;
}

std::vector<std::uint8_t> Pc64Image(std::string_view name, const std::vector<std::uint8_t>& bytes,
                                    std::uint8_t recordLength) {
  std::vector<std::uint8_t> p(0x1A, 0);
  const std::string magic = "C64File";
  std::copy(magic.begin(), magic.end(), p.begin());
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16), p.begin() + 8);
  p[0x19] = recordLength;
  p.insert(p.end(), bytes.begin(), bytes.end());
  return p;
}

std::vector<std::uint8_t> PatternBytes(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> bytes(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  return bytes;
}

void WriteFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// --- G64 --------------------------------------------------------------------

void Le16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Le32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

namespace gcr {
namespace {
using Bytes = std::vector<std::uint8_t>;

// The 1541's GCR code: 4 bits to 5.
constexpr std::uint8_t kGcr[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                   0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};

// A stream of bits, appended to and turned into bytes (the last byte
// padded with zero bits).
struct BitWriter {
  std::vector<bool> bits;
  void Put(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  }
  void Byte(std::uint8_t b) { Put(b, 8); }
  void Gcr(const Bytes& bytes) {
    for (const std::uint8_t b : bytes) {
      Put(kGcr[b >> 4], 5);
      Put(kGcr[b & 15], 5);
    }
  }
  Bytes ToBytes() const {
    Bytes out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return out;
  }
};

}  // namespace

Bytes EncodeTrack(const std::uint8_t* sectors, unsigned track, const Damage& damage, std::size_t length) {
  BitWriter w;
  for (int s = 0; s < Zone1541(static_cast<int>(track)); ++s) {
    const bool hit = damage.sector == s;
    if (hit && damage.omit) continue;
    const std::uint8_t* data = sectors + 256 * s;
    const auto sync = [&] {
      w.Put(0xFFFFFFFFu, 32);
      w.Byte(0xFF);
    };
    sync();
    std::uint8_t check = static_cast<std::uint8_t>(static_cast<unsigned>(s) ^ track ^ kId2 ^ kId1);
    if (hit && damage.headerChecksum) check ^= 0x40;
    if (hit && damage.headerGcr) {
      w.Gcr({0x08, check, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(track)});
      w.Put(0, 5);  // 00000: no value has it
      w.Put(kGcr[kId2 & 15], 5);
      w.Gcr({kId1, 0x0F, 0x0F});
    } else {
      w.Gcr({0x08, check, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(track), kId2, kId1, 0x0F, 0x0F});
    }
    for (int i = 0; i < 9; ++i) w.Byte(0x55);
    if (!(hit && damage.noData)) {
      sync();
      Bytes block{0x07};
      std::uint8_t sum = 0;
      for (int i = 0; i < 256; ++i) block.push_back(data[i]), sum ^= data[i];
      if (hit && damage.dataChecksum) sum ^= 1;
      block.insert(block.end(), {sum, 0, 0});
      if (hit && damage.dataGcr) {
        w.Gcr(Bytes(block.begin(), block.begin() + 100));
        w.Put(0x1F, 5);  // 11111: no value has it
        w.Put(kGcr[block[100] & 15], 5);
        w.Gcr(Bytes(block.begin() + 101, block.end()));
      } else {
        w.Gcr(block);
      }
    }
    for (int i = 0; i < 8; ++i) w.Byte(0x55);
  }
  Bytes out = w.ToBytes();
  if (out.size() < length) out.resize(length, 0x55);
  return out;
}

Bytes G64File(const std::vector<Bytes>& tracks) {
  const unsigned n = 84;
  Bytes file(12 + 8 * n, 0);
  std::copy_n("GCR-1541", 8, file.begin());
  file[9] = n;
  Le16(file, 10, 7928);
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (tracks[t].empty()) continue;
    Le32(file, 12 + 4 * (2 * t), static_cast<std::uint32_t>(file.size()));
    Le32(file, 12 + 4 * n + 4 * (2 * t), 3);
    file.push_back(0), file.push_back(0);
    Le16(file, file.size() - 2, static_cast<unsigned>(tracks[t].size()));
    file.insert(file.end(), tracks[t].begin(), tracks[t].end());
  }
  return file;
}

Bytes G64Image(const Bytes& d64) {
  std::vector<Bytes> tracks;
  std::size_t at = 0;
  for (unsigned t = 1; at + 256u * static_cast<unsigned>(Zone1541(static_cast<int>(t))) <= d64.size() && t <= 42; ++t) {
    tracks.push_back(EncodeTrack(d64.data() + at, t));
    at += 256u * static_cast<unsigned>(Zone1541(static_cast<int>(t)));
  }
  return G64File(tracks);
}
}  // namespace gcr

void WriteImageOf(const std::filesystem::path& path, std::string_view diskName) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::uint8_t> program = {0x01, 0x08, 0x60};
  const struct {
    const char* ext;
    DiskBuilder::Kind kind;
  } disks[] = {{".d71", DiskBuilder::Kind::D71},
               {".d81", DiskBuilder::Kind::D81},
               {".d80", DiskBuilder::Kind::D80},
               {".d82", DiskBuilder::Kind::D82}};
  for (const auto& d : disks)
    if (ext == d.ext) return DiskBuilder(d.kind).Name(diskName).Write(path);
  if (ext == ".g64") return WriteFileBytes(path, gcr::G64Image(ImageBuilder().Name(diskName).BlankBam().Bytes()));
  if (ext == ".t64") return WriteFileBytes(path, TapeImage(diskName, {{"FILE", 0x0801, {0x60}}}));
  if (ext == ".prg") return WriteFileBytes(path, program);
  if (ext.size() == 4 && std::string_view("psur").find(ext[1]) != std::string_view::npos && std::isdigit(static_cast<unsigned char>(ext[2])) &&
      std::isdigit(static_cast<unsigned char>(ext[3])))
    return WriteFileBytes(path, Pc64Image(diskName, program));
  ImageBuilder().Name(diskName).Write(path);
}
