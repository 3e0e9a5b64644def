// Builds small D64 images for tests and fuzz seeds: a formatted blank disk
// whose header, directory links and entries the test then sets byte by byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class ImageBuilder {
 public:
  // A blank disk of 35, 40 or 42 tracks, optionally with one error byte per sector.
  explicit ImageBuilder(int tracks = 35, bool errorBytes = false);

  static std::size_t SectorCount(int tracks);

  // Disk name (padded with 0xA0 to 16 bytes) and the 5 ID bytes ("AB" 0xA0 "2A" by default).
  ImageBuilder& Name(std::string_view name);
  ImageBuilder& Id(std::string_view id5);
  // The link bytes of directory sector `sector` of track 18.
  ImageBuilder& Link(std::uint8_t sector, std::uint8_t nextTrack, std::uint8_t nextSector);
  // Entry `slot` (0-7) of directory sector `sector`; the name is padded with 0xA0.
  ImageBuilder& Entry(std::uint8_t sector, int slot, std::uint8_t type, std::string_view name,
                      std::uint16_t blocks);
  // The file of entry `slot` of directory sector `sector`: `bytes` (one at
  // least) written as a chain of sectors of `track` from `firstSector` on,
  // 254 bytes each, and the entry pointed at it with that many blocks.
  ImageBuilder& File(std::uint8_t sector, int slot, std::uint8_t track, std::uint8_t firstSector,
                     std::string_view bytes);
  // The BAM of a freshly formatted disk: every sector of tracks 1-35 free
  // but the header and the first directory sector (664 blocks free). A new
  // builder leaves the BAM zero.
  ImageBuilder& BlankBam();
  // The free count of one track's BAM entry (tracks 1-35).
  ImageBuilder& TrackFree(int track, std::uint8_t count);
  // A directory chain through the given sectors, in that order, ending in 0/255.
  ImageBuilder& Chain(const std::vector<std::uint8_t>& sectors);

  std::uint8_t* Sector(std::uint8_t sector);  // a sector of track 18
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  std::string String() const { return {bytes_.begin(), bytes_.end()}; }
  // Writes the image, or its first `length` bytes.
  void Write(const std::filesystem::path& file, std::size_t length = SIZE_MAX) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A directory of the names, sizes and types that collections hold, and of
// their edges, the same for the same seed: a chain of 1 to 18 sectors, each
// slot used but for one in ten; names mostly of the bytes that print as
// themselves with the fill after them, some of them with one byte of
// another kind (a quote, a backslash, a control code, a graphic, a fill
// byte inside), with bytes after the fill, with no fill, or all random;
// sizes of every count of digits and their edges; every kind of type byte;
// a disk name and ID of the same kinds and random BAM counts.
ImageBuilder RandomDirectory(std::uint32_t seed);
// Builds the disks of the other Commodore drives for tests and fuzz seeds,
// from the layouts in ../shared/formats.md (the format notes it names),
// independently of the reader's geometries: a freshly formatted disk (the
// header with its name and ID, the BAM with every sector free but those the
// drive's format takes, an empty directory), then files written as chains
// of sectors with their entries and BAM bits, and on a D81 partitions.
class DiskBuilder {
 public:
  enum class Kind { D71, D81, D80, D82 };
  explicit DiskBuilder(Kind kind, bool errorBytes = false);

  Kind kind() const { return kind_; }
  int Tracks() const;
  int SectorsOn(int track) const;
  std::size_t Offset(int track, int sector) const;
  std::uint8_t* At(int track, int sector) { return bytes_.data() + Offset(track, sector); }
  // The header's track and sector, and where the name and ID lie in it.
  int HeaderTrack() const;
  // The directory's first sector (on a D81 partition's, its track's sector 3).
  struct Place {
    int track, sector;
  };
  Place Directory() const;

  DiskBuilder& Name(std::string_view name);
  DiskBuilder& Id(std::string_view id5);
  // Writes `data` as a file's chain from track/sector on (the next sectors
  // of the track, then the next track's from sector 0), marks its sectors
  // used in the BAM of the directory it is listed in, and adds its entry
  // (type byte, name padded with 0xA0, size in blocks) to the first free
  // slot of that directory (the disk's, or the sub-directory whose first
  // track is `partition`). Files need at least one sector.
  DiskBuilder& File(std::uint8_t type, std::string_view name, const std::vector<std::uint8_t>& data, int track,
                    int sector, int partition = 0);
  // A D81 partition (type 0x85) of `sectors` sectors from track/sector on,
  // allocated in the disk's BAM; with `subdirectory` its first track laid
  // out as the 1581 formats one (header, BAM of all 80 tracks with every
  // sector outside the partition used, an empty directory at t/3).
  DiskBuilder& Partition(std::string_view name, int track, int sector, int sectors, bool subdirectory);
  // The free count the BAM holds for a track (of the disk's BAM, or a
  // sub-directory's).
  int FreeCount(int track, int partition = 0);
  // Sets a track's free count alone (the bitmap stays).
  DiskBuilder& SetFreeCount(int track, int count, int partition = 0);

  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  void Write(const std::filesystem::path& file, std::size_t length = SIZE_MAX) const;

 private:
  std::uint8_t* BamEntry(int track, int partition, int& bitmapBytes, std::uint8_t*& count);
  void Use(int track, int sector, int partition);
  void FormatDirectory(int partition, int partitionTracks);
  std::uint8_t* FreeSlot(int partition);

  Kind kind_;
  std::vector<std::uint8_t> bytes_;
};

// A T64 tape (formats.md): the signature, version 0x0101, `slots`
// directory slots of which the files use the first, the tape name padded
// with spaces, and each file's data after the directory in order; each
// file's end address is written as start + 1 (wrong, as many tapes have
// it). A slot's type byte is 1, the 1541 type 0x82.
struct TapeFile {
  std::string name;
  std::uint16_t start;
  std::vector<std::uint8_t> data;  // without the load address
};
std::vector<std::uint8_t> TapeImage(std::string_view tapeName, const std::vector<TapeFile>& files, int slots = 0);

// A PC64 file (P00 and the like): "C64File", a zero byte, the name padded
// with zero bytes, the REL record length, then the file's bytes.
std::vector<std::uint8_t> Pc64Image(std::string_view name, const std::vector<std::uint8_t>& bytes,
                                    std::uint8_t recordLength = 0);

// G64 images written from a D64's sectors as the 1541 records them (the G64
// notes in formats.md; the GCR table of the 1541's DOS), with faults where
// a test asks for them.
namespace gcr {
// What the writer does to one sector.
struct Damage {
  int sector = -1;              // which one (-1: none)
  bool omit = false;            // leave the sector out
  bool noData = false;          // write its header only
  bool headerChecksum = false;  // a wrong header checksum
  bool dataChecksum = false;    // a wrong data checksum
  bool headerGcr = false;       // a code of the ID bytes that the table lacks
  bool dataGcr = false;         // a code of the data that the table lacks
};

// The disk ID the sector headers carry.
inline constexpr std::uint8_t kId1 = 'G', kId2 = '6';

// A track's stream as the 1541 writes it from the track's sectors: for
// each sector a sync of 40 one bits, the header block, a gap, a sync, the
// data block and a gap; then gap bytes to `length`.
std::vector<std::uint8_t> EncodeTrack(const std::uint8_t* sectors, unsigned track, const Damage& damage = {},
                                      std::size_t length = 7400);
// A G64 file of whole tracks (84 half-track entries, odd ones empty):
// tracks[t - 1] is track t's stream, empty for none.
std::vector<std::uint8_t> G64File(const std::vector<std::vector<std::uint8_t>>& tracks);
// The G64 of a whole D64 image of 35, 40 or 42 tracks, every sector whole.
std::vector<std::uint8_t> G64Image(const std::vector<std::uint8_t>& d64);
}  // namespace gcr

// Writes an image of the format the path's extension says (image/Formats.h;
// a D64 for any other name) with the disk name given: a disk's name; a
// tape's; a PC64 file's C64 name. A .prg holds a program of one byte and
// is named by its file alone.
void WriteImageOf(const std::filesystem::path& path, std::string_view diskName);

// Some bytes of a file, varying with `seed`.
std::vector<std::uint8_t> PatternBytes(std::size_t n, unsigned seed);

// Stores a number of 16 or 32 bits at `at`, low byte first (as the
// formats' headers hold them).
void Le16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v);
void Le32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v);

// Writes bytes to a file.
void WriteFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The name as it stands in the image: padded with 0xA0 to 16 bytes.
std::string PaddedName(std::string_view name);

// A path the test's own file calls take as written: on Windows they follow
// the Win32 rules, which would drop a trailing dot or space.
std::filesystem::path Exact(const std::filesystem::path& path);

// A fresh folder under the temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A fresh folder that is the current directory while it lives, so that tests
// open images by bare name as Next and Back do. The previous current
// directory comes back before the folder is removed.
class WorkFolder : public TempDir {
 public:
  WorkFolder() : home_(std::filesystem::current_path()) { std::filesystem::current_path(Path()); }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::current_path(home_, ec);
  }

 private:
  std::filesystem::path home_;
};
