#include "image/G64.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

#include "image/Geometry.h"

namespace g64 {
namespace {

constexpr char kSignature[] = "GCR-1541";
constexpr std::size_t kSignatureSize = 8;

constexpr std::uint8_t kHeaderId = 0x08, kDataId = 0x07;
constexpr unsigned kHeaderBytes = 8, kDataBytes = 260;
constexpr unsigned kSyncBits = 10;

// The 1541's GCR code of each 4-bit value, and its inverse (-1 for the 22
// codes no value has).
constexpr std::uint8_t kGcr[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                   0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};
constexpr std::array<std::int8_t, 32> MakeDecode() {
  std::array<std::int8_t, 32> table{};
  for (auto& v : table) v = -1;
  for (int n = 0; n < 16; ++n) table[kGcr[n]] = static_cast<std::int8_t>(n);
  return table;
}
constexpr std::array<std::int8_t, 32> kDecode = MakeDecode();
// The same for a byte's 10 bits at once: the byte, and 0x100 when either
// half is a code no value has (its value then taken as 0xF).
constexpr std::array<std::uint16_t, 1024> MakeDecode10() {
  std::array<std::uint16_t, 1024> table{};
  for (unsigned code = 0; code < 1024; ++code) {
    const int high = kDecode[code >> 5], low = kDecode[code & 31];
    table[code] = static_cast<std::uint16_t>(((high & 0x0F) << 4 | (low & 0x0F)) | (high < 0 || low < 0 ? 0x100 : 0));
  }
  return table;
}
constexpr std::array<std::uint16_t, 1024> kDecode10 = MakeDecode10();

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A track's stream as a ring of bits, read from any bit position on. The
// bytes are held twice over and more, so that a run of bits or a block
// that goes round the end is read straight on, a byte at a time.
class Ring {
 public:
  explicit Ring(std::span<const std::uint8_t> bytes) : size_(bytes.size()), bits_(bytes.size() * 8) {
    if (bytes.empty()) return;
    // After the stream its start again: as far as the first byte that is
    // not all one bits (where the search for syncs starts, and so ends)
    // and a data block's bytes (325) and the bytes of one 10-bit read more.
    std::size_t first = 0;
    while (first < size_ && bytes[first] == 0xFF) ++first;
    const std::size_t held = size_ + std::max<std::size_t>(first + 8, kDataBytes * 10 / 8 + 8) + 8;
    ring_.reserve(held);
    while (ring_.size() < held)
      ring_.insert(ring_.end(), bytes.begin(),
                   bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size_, held - ring_.size())));
  }
  std::size_t Bits() const { return bits_; }
  std::size_t Size() const { return size_; }
  // The held bytes: the stream, then its start again, up to 8 bytes past
  // the first byte that is not 0xFF at least.
  std::uint8_t Byte(std::size_t i) const { return ring_[i]; }
  // The 64 bits of the held bytes from byte i on, the first one highest.
  std::uint64_t Word(std::size_t i) const {
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < 8; ++k) w = w << 8 | ring_[i + k];
    return w;
  }
  // Decodes `n` bytes (at most a data block's) from bit `at` on (10 bits a
  // byte); `bad` tells which bytes held a code the table lacks.
  void Decode(std::size_t at, unsigned n, std::uint8_t* out, bool* bad) const {
    std::size_t bit = at % bits_;
    for (unsigned i = 0; i < n; ++i, bit += 10) {
      const std::size_t k = bit >> 3;
      const std::uint32_t window = static_cast<std::uint32_t>(ring_[k]) << 16 | ring_[k + 1] << 8 | ring_[k + 2];
      const std::uint16_t decoded = kDecode10[window >> (14 - (bit & 7)) & 0x3FF];
      bad[i] = decoded & 0x100;
      out[i] = static_cast<std::uint8_t>(decoded);
    }
  }

 private:
  std::size_t size_, bits_;
  std::vector<std::uint8_t> ring_;
};

// The bit positions where a block starts: the first zero bit after each
// run of 10 or more one bits, round the ring once from its first zero bit,
// in order of position. None when the ring has no zero bit (or no bits).
// The runs are counted a byte at a time: a run that ends in a byte is its
// leading one bits after the ones before it, and no run that starts and
// ends inside one byte is long enough. Eight bytes that hold no run of 10
// inside them are passed over at once, as the gaps and the data are.
std::vector<std::size_t> SyncEnds(const Ring& ring) {
  std::vector<std::size_t> ends;
  const std::size_t n = ring.Bits();
  std::size_t first = 0;
  while (first < ring.Size() && ring.Byte(first) == 0xFF) ++first;
  if (first == ring.Size()) return ends;
  const std::size_t zero = 8 * first + static_cast<std::size_t>(std::countl_one(ring.Byte(first)));
  // From the first zero's byte round to that byte again: the bits after
  // the first zero up to it once more.
  const std::size_t last = first + ring.Size();
  std::size_t ones = 0;
  const auto found = [&](std::size_t at) {
    if (at > zero && at <= zero + n) ends.push_back(at % n);
  };
  for (std::size_t b = first; b <= last;) {
    if (b + 8 <= last + 1) {
      const std::uint64_t w = ring.Word(b);
      std::uint64_t run = w & w << 1;
      run &= run << 2;
      run &= run << 4;
      run &= w << 8 & w << 9;  // a bit that ends ten ones inside the word
      if (run == 0 && w != ~std::uint64_t{0}) {
        const auto lead = static_cast<std::size_t>(std::countl_one(w));
        if (ones + lead >= kSyncBits) found(8 * b + lead);
        ones = static_cast<std::size_t>(std::countr_one(w));
        b += 8;
        continue;
      }
    }
    const std::uint8_t v = ring.Byte(b++);
    if (v == 0xFF) {
      ones += 8;
      continue;
    }
    const auto lead = static_cast<std::size_t>(std::countl_one(v));
    if (ones + lead >= kSyncBits) found(8 * (b - 1) + lead);
    ones = static_cast<std::size_t>(std::countr_one(v));
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

// How good a reading of a sector is: a better one replaces a worse one
// found before it.
int Rank(SectorStatus s) {
  switch (s) {
    case SectorStatus::Ok: return 7;
    case SectorStatus::DataChecksum: return 6;
    case SectorStatus::DataBadGcr: return 5;
    case SectorStatus::NoDataBlock: return 4;
    case SectorStatus::HeaderChecksum: return 3;
    case SectorStatus::HeaderBadGcr: return 2;
    case SectorStatus::NoHeader: return 1;
    case SectorStatus::NoSync: return 0;
  }
  return 0;
}

}  // namespace

unsigned Header::Tracks() const { return std::min<unsigned>((halfTracks + 1u) / 2u, MaxTracks); }

std::uint32_t Header::TrackOffset(unsigned track) const {
  if (track < 1 || track > Tracks()) return 0;
  const std::size_t entry = 2 * (track - 1);
  return entry < offsets.size() ? offsets[entry] : 0;
}

std::size_t HeaderSize(std::span<const std::uint8_t> start) {
  if (start.size() < FixedHeaderSize) return 0;
  return FixedHeaderSize + 8u * start[9];
}

std::string ParseHeader(std::span<const std::uint8_t> bytes, std::uint64_t fileSize, Header& header) {
  header = Header();
  if (bytes.size() < FixedHeaderSize || fileSize < FixedHeaderSize)
    return "not a G64 image: it is " + std::to_string(fileSize) + " bytes long, shorter than a G64 header (12 bytes)";
  if (!std::equal(bytes.begin(), bytes.begin() + kSignatureSize, kSignature))
    return "not a G64 image: it does not start with \"GCR-1541\"";
  header.version = bytes[8];
  header.halfTracks = bytes[9];
  header.maxTrackSize = static_cast<std::uint16_t>(bytes[10] | bytes[11] << 8);
  if (header.version != 0)
    return "G64 version " + std::to_string(header.version) + " is not known (version 0 is)";
  if (header.halfTracks == 0 || header.halfTracks > MaxHalfTracks)
    return "G64 half-track count " + std::to_string(header.halfTracks) + " is not 1-" + std::to_string(MaxHalfTracks);
  const std::size_t size = HeaderSize(bytes);
  if (fileSize < size)
    return "the G64 header with its track tables (" + std::to_string(size) + " bytes) is longer than the file (" +
           std::to_string(fileSize) + " bytes)";
  if (bytes.size() < size) return "the G64 header was not read whole";
  for (unsigned i = 0; i < header.halfTracks; ++i) {
    header.offsets.push_back(Le32(bytes, FixedHeaderSize + 4u * i));
    header.speeds.push_back(Le32(bytes, FixedHeaderSize + 4u * (header.halfTracks + i)));
  }
  return "";
}

std::string CheckStream(unsigned track, std::uint32_t offset, std::uint16_t length, std::uint64_t fileSize) {
  // 64-bit sums of 32- and 16-bit values: no overflow.
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + 2 + length;
  if (end > fileSize)
    return "track " + std::to_string(track) + ": its stream (offset " + std::to_string(offset) + ", " +
           std::to_string(length) + " bytes) goes past the end of the file (" + std::to_string(fileSize) + " bytes)";
  return "";
}

const char* StatusText(SectorStatus status) {
  switch (status) {
    case SectorStatus::Ok: return "read whole";
    case SectorStatus::NoSync: return "no sync mark on its track";
    case SectorStatus::NoHeader: return "no header block found";
    case SectorStatus::HeaderBadGcr: return "bad GCR code in the header block";
    case SectorStatus::HeaderChecksum: return "header block checksum wrong";
    case SectorStatus::NoDataBlock: return "no data block after its header";
    case SectorStatus::DataBadGcr: return "bad GCR code in the data block";
    case SectorStatus::DataChecksum: return "data block checksum wrong";
  }
  return "";
}

std::uint8_t ErrorCode(SectorStatus status) {
  // A D64's error bytes number the drive's read errors from 1 (no error):
  // 2 for 20, 3 for 21, 4 for 22, 5 for 23, 6 for 24, 9 for 27 (the error
  // byte table of Peter Schepers' D64 description, D64.TXT).
  switch (status) {
    case SectorStatus::Ok: return 1;
    case SectorStatus::NoSync: return 3;
    case SectorStatus::NoHeader:
    case SectorStatus::HeaderBadGcr: return 2;  // the drive matches the header's GCR whole
    case SectorStatus::HeaderChecksum: return 9;
    case SectorStatus::NoDataBlock: return 4;
    case SectorStatus::DataBadGcr: return 6;
    case SectorStatus::DataChecksum: return 5;
  }
  return 2;
}

std::string SectorError(unsigned track, unsigned sector, SectorStatus status) {
  if (status == SectorStatus::Ok) return "";
  return "track " + std::to_string(track) + " sector " + std::to_string(sector) + ": " + StatusText(status);
}

struct TrackStream::Found {
  explicit Found(std::span<const std::uint8_t> stream) : ring(stream) {}
  Ring ring;
  std::vector<std::size_t> syncs;
  // The syncs whose header block names a sector of the track, in order,
  // with the sector each names.
  std::vector<std::pair<std::uint8_t, std::uint32_t>> headers;
  std::vector<Sector> sectors;
  std::vector<bool> decoded;
};

TrackStream::TrackStream(std::span<const std::uint8_t> stream, unsigned track)
    : track_(track), found_(std::make_unique<Found>(stream)) {
  Found& f = *found_;
  const unsigned sectors = D64Geometry.SectorsPerTrack(track);
  f.sectors.resize(sectors);
  f.decoded.assign(sectors, false);
  f.syncs = SyncEnds(f.ring);
  if (f.syncs.empty()) {
    for (Sector& s : f.sectors) s.status = SectorStatus::NoSync;
    f.decoded.assign(sectors, true);
    return;
  }
  for (std::size_t k = 0; k < f.syncs.size(); ++k) {
    std::uint8_t head[kHeaderBytes];
    bool bad[kHeaderBytes];
    f.ring.Decode(f.syncs[k], kHeaderBytes, head, bad);
    if (bad[0] || head[0] != kHeaderId) continue;
    // Which sector it names: without a sound sector and track byte the
    // header names none; one of another track is none of this track's.
    if (bad[2] || bad[3] || head[3] != track || head[2] >= sectors) continue;
    f.headers.emplace_back(head[2], static_cast<std::uint32_t>(k));
  }
}

TrackStream::~TrackStream() = default;

unsigned TrackStream::Sectors() const { return static_cast<unsigned>(found_->sectors.size()); }

const Sector& TrackStream::Get(unsigned sector) {
  Found& f = *found_;
  Sector& slot = f.sectors[sector];
  if (f.decoded[sector]) return slot;
  f.decoded[sector] = true;
  const std::size_t bits = f.ring.Bits();
  // Each header that names the sector, in order: a better reading
  // replaces a worse one, and none is better than a whole one.
  for (const auto& [named, k] : f.headers) {
    if (named != sector) continue;
    if (slot.status == SectorStatus::Ok) break;
    std::uint8_t head[kHeaderBytes];
    bool bad[kHeaderBytes];
    f.ring.Decode(f.syncs[k], kHeaderBytes, head, bad);
    Sector found;
    if (std::any_of(bad, bad + 6, [](bool b) { return b; })) {
      found.status = SectorStatus::HeaderBadGcr;
    } else if ((head[2] ^ head[3] ^ head[4] ^ head[5]) != head[1]) {
      found.status = SectorStatus::HeaderChecksum;
    } else {
      // The data block: the block after the next sync at least the
      // header's 80 bits on, round the track.
      found.status = SectorStatus::NoDataBlock;
      std::optional<std::size_t> next;
      for (std::size_t j = 1; j <= f.syncs.size() && !next; ++j) {
        const std::size_t at = f.syncs[(k + j) % f.syncs.size()];
        std::size_t distance = (at + bits - f.syncs[k]) % bits;
        if (distance == 0) distance = bits;  // round to itself
        if (distance >= 10 * kHeaderBytes) next = at;
      }
      std::uint8_t data[kDataBytes];
      bool dataBad[kDataBytes];
      if (next) f.ring.Decode(*next, kDataBytes, data, dataBad);
      if (next && !dataBad[0] && data[0] == kDataId) {
        // The checksum's group decodes whole; the two fill bytes do not count.
        if (std::any_of(dataBad, dataBad + 258, [](bool b) { return b; })) {
          found.status = SectorStatus::DataBadGcr;
        } else {
          std::uint8_t sum = 0;
          for (int i = 1; i <= 256; ++i) sum ^= data[i];
          found.status = sum == data[257] ? SectorStatus::Ok : SectorStatus::DataChecksum;
          if (found.status == SectorStatus::Ok) std::copy(data + 1, data + 257, found.bytes.begin());
        }
      }
    }
    if (Rank(found.status) > Rank(slot.status)) slot = found;
  }
  return slot;
}

}  // namespace g64
