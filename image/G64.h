// A G64 image: a 1541 disk as the bit streams its tracks carry, decoded
// into the 256-byte sectors the drive reads from them.
//
// The file (the G64 notes, G64.TXT, as emulators of the 1541 document it):
// "GCR-1541", a version byte (0), the number n of half-track entries, the
// largest track size (2 bytes), then n file offsets of 4 bytes (even
// entries are the whole tracks 1, 2, ...; 0 is no track), then n speed
// zones of 4 bytes. At a track's offset: its length in 2 bytes, then that
// many bytes of GCR bit stream, which goes round: its end joins its start.
//
// A sector on the stream (the 1541's DOS, as the public descriptions of
// its recording format give it): a sync (10 or more one bits), a header
// block ($08, checksum, sector, track, ID2, ID1, $0F, $0F: 8 bytes as 10
// GCR bytes), a gap, a sync, a data block ($07, 256 bytes, checksum, 2
// fill bytes: 260 bytes as 325 GCR bytes). Each 4 bits are written as 5
// (the GCR table below). The header's checksum is the XOR of sector,
// track, ID2 and ID1, the data block's the XOR of its 256 bytes. Syncs are
// found bit by bit (they need not start on a byte), across the end of the
// stream as well.
//
// Everything here is a pure function over bytes; every offset is checked
// against the bytes given before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace g64 {

inline constexpr std::size_t FixedHeaderSize = 12;  // signature, version, count, largest size
inline constexpr unsigned MaxHalfTracks = 84;        // 42 tracks, as far as a 1541 moves its head
inline constexpr unsigned MaxTracks = 42;

struct Header {
  std::uint8_t version = 0;
  std::uint8_t halfTracks = 0;      // entries of the offset and speed tables
  std::uint16_t maxTrackSize = 0;   // the largest track's stream length, as stated
  std::vector<std::uint32_t> offsets;  // per half-track: the file offset of its length bytes, 0 none
  std::vector<std::uint32_t> speeds;   // per half-track: speed zone 0-3, or the offset of a speed table

  // Whole tracks the table has entries for (at most 42).
  unsigned Tracks() const;
  // The file offset of a whole track's length bytes; 0 when it has none.
  std::uint32_t TrackOffset(unsigned track) const;
};

// The size of the whole header (with both tables) of a file whose first
// FixedHeaderSize bytes are `start`; 0 when there are fewer.
std::size_t HeaderSize(std::span<const std::uint8_t> start);

// Parses the header from the file's first bytes (at least HeaderSize of
// them) of a file of `fileSize` bytes. Returns an empty text, or why the
// file is no G64 this reads, e.g. "not a G64 image: it does not start with
// \"GCR-1541\"".
std::string ParseHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileSize, Header& header);

// Why a track's stream of `length` bytes at `offset` (where its two length
// bytes are) does not fit a file of `fileSize` bytes; empty when it does.
std::string CheckStream(unsigned track, std::uint32_t offset, std::uint16_t length, std::uint64_t fileSize);

// What became of one sector, as the drive would see it.
enum class SectorStatus : std::uint8_t {
  Ok,
  NoSync,          // the track has no stream, or no sync mark on it at all
  NoHeader,        // no header block names this sector
  HeaderBadGcr,    // its header block holds a 5-bit code the table lacks
  HeaderChecksum,  // its header block's checksum is wrong
  NoDataBlock,     // no data block follows its header
  DataBadGcr,      // its data block holds a 5-bit code the table lacks
  DataChecksum,    // its data block's checksum is wrong
};

// The status in words: "data block checksum wrong", ...
const char* StatusText(SectorStatus status);
// The status as a D64's error byte holds it: 1 no error, 2 header not found
// (the drive's error 20), 3 no sync (21), 4 data block not found (22),
// 5 data checksum (23), 6 decoding error (24), 9 header checksum (27).
std::uint8_t ErrorCode(SectorStatus status);
// "track 18 sector 1: data block checksum wrong"; empty for Ok.
std::string SectorError(unsigned track, unsigned sector, SectorStatus status);

struct Sector {
  SectorStatus status = SectorStatus::NoHeader;
  std::array<std::uint8_t, 256> bytes{};  // the data, when the status is Ok (else zero)
};

struct Track {
  unsigned track = 0;
  std::vector<Sector> sectors;  // as many as the 1541 writes on the track
  std::string error;            // a fault of the track's stream as a whole (it lies outside the file); empty if none

  // The first sector that is not Ok, as SectorError words it, or the
  // track's error; empty when every sector is whole.
  std::string FirstError() const;
};

// Decodes the sectors of whole track `track` (1-42) from its GCR stream.
Track DecodeTrack(std::span<const std::uint8_t> stream, unsigned track);

// The same a sector at a time: the stream's syncs and header blocks are
// found at once, a sector's data block is decoded the first time it is
// asked for. Each sector comes out as DecodeTrack gives it.
class TrackStream {
 public:
  TrackStream(std::span<const std::uint8_t> stream, unsigned track);
  ~TrackStream();
  TrackStream(const TrackStream&) = delete;
  TrackStream& operator=(const TrackStream&) = delete;

  unsigned Sectors() const;
  const Sector& Get(unsigned sector);

 private:
  struct Found;
  unsigned track_;
  std::unique_ptr<Found> found_;
};

// Reads and decodes one track of a whole G64 file in memory (the header
// parsed from it).
Track ReadTrack(std::span<const std::uint8_t> file, const Header& header, unsigned track);

// A whole disk decoded into a D64's layout: 35, 40 or 42 tracks (the
// fewest of those that hold every track the file has a stream for).
struct Disk {
  unsigned tracks = 0;
  std::vector<std::uint8_t> bytes;     // the sectors, track after track, as a D64 holds them
  std::vector<SectorStatus> status;    // one a sector, in the same order
  std::string error;                   // why the file is no G64 (then nothing else is set), or the first sector's fault
};
Disk DecodeDisk(std::span<const std::uint8_t> file);

}  // namespace g64
