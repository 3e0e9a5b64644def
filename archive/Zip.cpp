#include "archive/Zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "archive/Cp437.h"
#include "archive/Inflate.h"
#include "rtl/Unicode.h"

namespace archive {
namespace {

// Record sizes and signatures (APPNOTE 4.3.7, 4.3.12, 4.3.14-16).
constexpr std::size_t kLocalHeader = 30, kCentralHeader = 46, kEndRecord = 22;
constexpr std::size_t kZip64Locator = 20, kZip64EndRecord = 56;
constexpr std::size_t kMaxComment = 65535;
constexpr std::uint32_t kLocalSig = 0x04034B50, kCentralSig = 0x02014B50, kEndSig = 0x06054B50;
constexpr std::uint32_t kZip64EndSig = 0x06064B50, kZip64LocatorSig = 0x07064B50;
// Extra fields (APPNOTE 4.5.3, 4.6.9).
constexpr std::uint16_t kZip64Extra = 0x0001, kUnicodePathExtra = 0x7075;
// General purpose flags (APPNOTE 4.4.4).
constexpr std::uint16_t kEncrypted = 1 << 0, kDataDescriptor = 1 << 3, kStrongEncryption = 1 << 6, kUtf8 = 1 << 11;
// The systems of "version made by" (APPNOTE 4.4.2) whose names are held as UTF-8.
constexpr std::uint8_t kUnix = 3, kMacOsX = 19;
// A central directory larger than this is taken for damage, not read:
// a million members fit in it.
constexpr std::uint64_t kMaxDirectory = 256u << 20;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | static_cast<std::uint32_t>(Le16(p + 2)) << 16; }
std::uint64_t Le64(const std::uint8_t* p) { return Le32(p) | static_cast<std::uint64_t>(Le32(p + 4)) << 32; }

// The method's name, for the error of a method that is not read (APPNOTE 4.4.5).
std::string MethodName(std::uint16_t method) {
  const char* name = nullptr;
  switch (method) {
    case 1: name = "shrunk"; break;
    case 2: case 3: case 4: case 5: name = "reduced"; break;
    case 6: name = "imploded"; break;
    case 9: name = "Deflate64"; break;
    case 12: name = "bzip2"; break;
    case 14: name = "LZMA"; break;
    case 93: name = "Zstandard"; break;
    case 95: name = "xz"; break;
    case 98: name = "PPMd"; break;
    case 99: name = "AES-encrypted"; break;
  }
  return "method " + std::to_string(method) + (name ? std::string(" (") + name + ")" : "");
}

// Eight hex digits, by hand: snprintf would bring the C runtime's whole
// printf (some 27 KB) into the viewer.
std::string Hex32(std::uint32_t value) {
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 15];
  return text;
}

// UTF-8 as it is, a byte that starts no UTF-8 character as U+FFFD.
void AppendUtf8Or(std::string& out, std::string_view text) {
  constexpr Utf8Char kReplacement = EncodeUtf8(0xFFFD);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, at);
    if (n == 0) {
      out.append(kReplacement.bytes, kReplacement.size);
      ++at;
    } else {
      out.append(text, at, n);
      at += n;
    }
  }
}

// Calls visit(id, data, size) for each extra field; false when the fields
// do not fill the area exactly (a damaged header).
template <class Visit>
bool ForEachExtra(const std::uint8_t* extra, std::size_t size, Visit visit) {
  std::size_t at = 0;
  while (size - at >= 4) {
    const std::uint16_t id = Le16(extra + at), length = Le16(extra + at + 2);
    if (size - at - 4 < length) return false;
    visit(id, extra + at + 4, length);
    at += 4u + length;
  }
  // A few writers pad the area with up to 3 bytes: let them be.
  return true;
}

// The sizes a zip64 extra field replaces: those written as 0xFFFFFFFF, in
// this order (APPNOTE 4.5.3). False when the field lacks one.
bool ApplyZip64(const std::uint8_t* data, std::size_t size, std::uint64_t* const fields[], std::size_t count) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (*fields[i] != 0xFFFFFFFF) continue;
    if (size - at < 8) return false;
    *fields[i] = Le64(data + at);
    at += 8;
  }
  return true;
}

class ZipArchive final : public Archive {
 public:
  ZipArchive(ImageSource& source, std::string name) : Archive(source, std::move(name)) {
    exactSizes_ = true;
    ReadDirectory();
  }

 protected:
  bool Read(const Member& member, std::size_t maxBytes, std::vector<std::uint8_t>& out) override;

 private:
  // What the central directory says beyond the Member.
  struct Entry {
    std::uint64_t localOffset = 0;
    std::uint16_t flags = 0;
    std::string rawName;  // the name's bytes, as the local header must repeat them
  };

  void ReadDirectory();
  void ReadEntries(const std::vector<std::uint8_t>& directory, std::uint64_t stated, bool zip64);
  std::uint64_t DataOffset(const Member& member, const Entry& entry);
  void Inflate(const Member& member, std::uint64_t at, bool whole, std::vector<std::uint8_t>& out);

  std::uint64_t size_ = 0;
  std::vector<Entry> entries_;  // one a member, in the same order
};

void ZipArchive::ReadDirectory() {
  size_ = source_.Size();
  // The end record is the last thing in the archive, but for its comment.
  const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kEndRecord + kMaxComment));
  std::vector<std::uint8_t> tail(tailSize);
  const std::uint64_t tailAt = size_ - tailSize;
  if (tailSize < kEndRecord || source_.ReadAt(tailAt, tail.data(), tailSize) != tailSize)
    Fail("not a zip archive (too short for one)");
  // From the end back: the record whose comment reaches the end exactly,
  // else the last one whose comment fits in the file (a comment may
  // itself hold the signature; a few writers add bytes after the record).
  std::size_t found = SIZE_MAX;
  for (std::size_t at = tailSize - kEndRecord + 1; at-- > 0;) {
    if (Le32(&tail[at]) != kEndSig) continue;
    const std::size_t after = at + kEndRecord + Le16(&tail[at + 20]);
    if (after == tailSize) {
      found = at;
      break;
    }
    if (after < tailSize && found == SIZE_MAX) found = at;
  }
  if (found == SIZE_MAX) Fail("not a zip archive (no end of central directory record)");
  const std::uint8_t* end = &tail[found];
  const std::uint64_t endAt = tailAt + found;
  std::uint64_t disk = Le16(end + 4), directoryDisk = Le16(end + 6);
  std::uint64_t count = Le16(end + 10), directorySize = Le32(end + 12), directoryAt = Le32(end + 16);
  std::uint64_t directoryEnd = endAt;  // where the records after the directory begin

  // A zip64 end record, found by the locator just before the end record.
  bool zip64 = false;
  std::uint8_t locator[kZip64Locator];
  if (endAt >= kZip64Locator && source_.ReadAt(endAt - kZip64Locator, locator, sizeof locator) == sizeof locator &&
      Le32(locator) == kZip64LocatorSig) {
    const std::uint64_t recordAt = Le64(locator + 8);
    std::uint8_t record[kZip64EndRecord];
    if (recordAt > endAt - kZip64Locator || endAt - kZip64Locator - recordAt < kZip64EndRecord ||
        source_.ReadAt(recordAt, record, sizeof record) != sizeof record || Le32(record) != kZip64EndSig)
      Fail("damaged zip64 end of central directory record");
    zip64 = true;
    disk = Le32(record + 16);
    directoryDisk = Le32(record + 20);
    count = Le64(record + 32);
    directorySize = Le64(record + 40);
    directoryAt = Le64(record + 48);
    directoryEnd = recordAt;
  }
  if (disk != 0 || directoryDisk != 0) Fail("one part of an archive split over several files, which is not read");
  if (directoryAt > directoryEnd || directorySize > directoryEnd - directoryAt)
    Fail("its central directory lies past the end of the file (the archive is cut short or damaged)");
  if (directorySize > kMaxDirectory) Fail("its central directory is too large (" + std::to_string(directorySize) + " bytes)");
  if (count > directorySize / kCentralHeader && (zip64 || count != 0xFFFF))
    Fail("its end record counts " + std::to_string(count) + " members, more than its central directory holds");

  // The whole directory in one read, however many members it has.
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(directorySize));
  if (source_.ReadAt(directoryAt, directory.data(), directory.size()) != directory.size())
    Fail("its central directory lies past the end of the file (the archive is cut short or damaged)");
  ReadEntries(directory, count, zip64);
}

void ZipArchive::ReadEntries(const std::vector<std::uint8_t>& directory, std::uint64_t stated, bool zip64) {
  members_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(stated, directory.size() / kCentralHeader)));
  entries_.reserve(members_.capacity());
  std::size_t at = 0;
  const auto cutShort = [this] {
    Fail("its central directory ends inside entry " + std::to_string(members_.size() + 1) + " (it is damaged)");
  };
  while (at < directory.size()) {
    if (directory.size() - at < kCentralHeader) cutShort();
    const std::uint8_t* h = &directory[at];
    if (Le32(h) != kCentralSig)
      Fail("damaged central directory: entry " + std::to_string(members_.size() + 1) + " has no header signature");
    const std::size_t nameSize = Le16(h + 28), extraSize = Le16(h + 30), commentSize = Le16(h + 32);
    if (directory.size() - at - kCentralHeader < nameSize + extraSize + commentSize) cutShort();
    const std::uint8_t* name = h + kCentralHeader;
    const std::uint8_t* extra = name + nameSize;

    Member& m = members_.emplace_back();
    Entry& e = entries_.emplace_back();
    m.index = members_.size() - 1;
    e.flags = Le16(h + 8);
    e.rawName.assign(reinterpret_cast<const char*>(name), nameSize);
    m.method = Le16(h + 10);
    m.crc = Le32(h + 16);
    m.packedSize = Le32(h + 20);
    m.size = Le32(h + 24);
    e.localOffset = Le32(h + 42);
    m.encrypted = (e.flags & (kEncrypted | kStrongEncryption)) != 0;
    m.folder = !e.rawName.empty() && e.rawName.back() == '/';

    bool zip64Whole = true;
    std::string unicodeName;
    const bool extrasWhole = ForEachExtra(extra, extraSize, [&](std::uint16_t id, const std::uint8_t* data, std::size_t size) {
      if (id == kZip64Extra) {
        std::uint64_t* const fields[] = {&m.size, &m.packedSize, &e.localOffset};
        zip64Whole = ApplyZip64(data, size, fields, 3);
      } else if (id == kUnicodePathExtra && size > 5 && data[0] == 1 &&
                 Le32(data + 1) == crc32(0, name, static_cast<uInt>(nameSize))) {
        // Info-ZIP's Unicode Path: version 1, the CRC-32 of the header's
        // name (a name changed since by a tool that knows no such field
        // no longer matches), the name in UTF-8.
        unicodeName.assign(reinterpret_cast<const char*>(data + 5), size - 5);
      }
    });

    const std::uint8_t madeBy = h[5];
    if ((e.flags & kUtf8) != 0)
      AppendUtf8Or(m.name, e.rawName);
    else if (!unicodeName.empty())
      AppendUtf8Or(m.name, unicodeName);
    else if ((madeBy == kUnix || madeBy == kMacOsX) && IsValidUtf8(e.rawName))
      m.name = e.rawName;
    else
      AppendCp437AsUtf8(m.name, e.rawName);

    if (!extrasWhole) Fail(m, "damaged extra fields in its central directory entry");
    if (!zip64Whole) Fail(m, "its zip64 extra field lacks a size or offset its header leaves to it");
    at += kCentralHeader + nameSize + extraSize + commentSize;
  }
  // An archive of more than 65535 members without zip64 records counts them
  // modulo 65536 (some writers do so).
  const std::uint64_t found = zip64 ? members_.size() : members_.size() % 65536;
  if (found != stated && !(stated == 0xFFFF && !zip64))
    Fail("its central directory holds " + std::to_string(members_.size()) + " members, its end record counts " +
         std::to_string(stated));
}

std::uint64_t ZipArchive::DataOffset(const Member& m, const Entry& e) {
  const auto pastEnd = [&] {
    Fail(m, "its local header lies past the end of the file (the archive is cut short or damaged)");
  };
  if (e.localOffset > size_ || size_ - e.localOffset < kLocalHeader) pastEnd();
  // One read for the header, its name and extra fields of the usual sizes
  // (a time stamp, a Unix owner, zip64 sizes); a second for more.
  std::vector<std::uint8_t> header(static_cast<std::size_t>(
      std::min<std::uint64_t>(kLocalHeader + e.rawName.size() + 64, size_ - e.localOffset)));
  if (source_.ReadAt(e.localOffset, header.data(), header.size()) != header.size()) pastEnd();
  const std::uint8_t* h = header.data();
  if (Le32(h) != kLocalSig)
    Fail(m, "no local header where the central directory puts it (offset " + std::to_string(e.localOffset) + ")");
  const std::uint16_t flags = Le16(h + 6), method = Le16(h + 8);
  const std::size_t nameSize = Le16(h + 26), extraSize = Le16(h + 28);
  const std::uint64_t dataAt = e.localOffset + kLocalHeader + nameSize + extraSize;
  if (dataAt > size_) pastEnd();
  if (header.size() < kLocalHeader + nameSize + extraSize) {
    const std::size_t had = header.size();
    header.resize(kLocalHeader + nameSize + extraSize);
    if (source_.ReadAt(e.localOffset + had, header.data() + had, header.size() - had) != header.size() - had) pastEnd();
    h = header.data();
  }
  const std::uint8_t* rest = h + kLocalHeader;

  const auto disagree = [&](const char* what) {
    Fail(m, std::string("its local header does not agree with the central directory (") + what + ")");
  };
  if (method != m.method) disagree("method");
  if ((flags & (kEncrypted | kStrongEncryption)) != (e.flags & (kEncrypted | kStrongEncryption))) disagree("encryption");
  if (nameSize != e.rawName.size() || std::memcmp(rest, e.rawName.data(), nameSize) != 0) disagree("name");
  // With a data descriptor the local header may leave CRC and sizes at 0:
  // they follow the data. Else they are the central directory's.
  if ((flags & kDataDescriptor) == 0) {
    std::uint64_t packed = Le32(h + 18), size = Le32(h + 22);
    bool zip64Whole = true;
    ForEachExtra(rest + nameSize, extraSize, [&](std::uint16_t id, const std::uint8_t* data, std::size_t n) {
      if (id != kZip64Extra) return;
      std::uint64_t* const fields[] = {&size, &packed};
      zip64Whole = ApplyZip64(data, n, fields, 2);
    });
    if (!zip64Whole) Fail(m, "its local zip64 extra field lacks a size its header leaves to it");
    if (Le32(h + 14) != m.crc) disagree("CRC-32");
    if (packed != m.packedSize || size != m.size) disagree("sizes");
  }
  if (m.packedSize > size_ - dataAt) Fail(m, "its data runs past the end of the file (the archive is cut short or damaged)");
  return dataAt;
}

bool ZipArchive::Read(const Member& m, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  if (m.encrypted) Fail(m, "encrypted (it needs a password, which Sektorskop does not take)");
  if (m.method != 0 && m.method != 8)
    Fail(m, "packed by " + MethodName(m.method) + ", which Sektorskop does not read (only stored and deflated members)");
  const std::uint64_t at = DataOffset(m, entries_[m.index]);
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, m.size));
  const bool whole = want == m.size;
  out.resize(want);
  if (m.method == 0) {
    if (m.packedSize != m.size)
      Fail(m, "stored, but its directory states " + std::to_string(m.packedSize) + " bytes stored for " +
              std::to_string(m.size));
    if (want && source_.ReadAt(at, out.data(), want) != want)
      Fail(m, "its data runs past the end of the file (the archive is cut short or damaged)");
  } else {
    Inflate(m, at, whole, out);
  }
  if (whole) {
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), out.data(), static_cast<uInt>(want)));
    if (crc != m.crc) Fail(m, "wrong CRC-32 (the archive states " + Hex32(m.crc) + ", the data gives " + Hex32(crc) + ")");
  }
  return !whole;
}

void ZipArchive::Inflate(const Member& m, std::uint64_t at, bool whole, std::vector<std::uint8_t>& out) {
  Inflater inflater(source_, at, m.packedSize, Inflater::Format::Raw);
  std::size_t got = 0;
  Inflater::Result result = inflater.Inflate(out.data(), out.size(), got);
  if (result == Inflater::Result::Ended && got < out.size())
    Fail(m, "inflates to " + std::to_string(got) + " bytes, fewer than the " + std::to_string(m.size) + " its directory states");
  if (result == Inflater::Result::Full && whole) {
    // All the bytes stated have come: the stream must end here.
    std::uint8_t more;
    result = inflater.Inflate(&more, 1, got);
    if (got == 1)  // (the stream may have ended with that byte)
      Fail(m, "inflates to more than the " + std::to_string(m.size) + " bytes its directory states");
  }
  if (result == Inflater::Result::DataError) Fail(m, "damaged deflate data (" + inflater.Message() + ")");
  if (result == Inflater::Result::InputEnded) Fail(m, "its deflate data ends early (the archive is damaged)");
}

}  // namespace

std::unique_ptr<Archive> OpenZip(ImageSource& source, const std::string& name) {
  return std::make_unique<ZipArchive>(source, name);
}

}  // namespace archive
