#include "tools/ImageRecord.h"

#include <cstring>
#include <exception>

#include "image/C64Listing.h"
#include "image/DirText.h"
#include "image/DisplayText.h"
#include "image/ImageFile.h"
#include "image/Petscii.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"

void ClearImageRecord(ImageRecord& record, const std::string& name) {
  record.failed = false;
  record.error.clear();
  record.disk.Clear(FormatOfName(name).value_or(ImageFormat::D64));
}

void FailImageRecord(ImageRecord& record, const std::string& error) {
  record.failed = true;
  record.error = ErrorBoxText(error);
}

void ReadImageRecord(const std::string& openPath, ListedType kind, ImageRecord& record) {
  ClearImageRecord(record, openPath);
  try {
    ImageFile image(openPath, kind);
    image.ReadDisk(record.disk);
  } catch (const std::exception& e) {
    FailImageRecord(record, e.what());
  }
}

namespace {
// The caption's layout (CaptionText): a space and a quote, the name's bytes
// (16 on a disk, 24 on a tape), a quote, and where there is an ID two spaces
// and its five bytes.
constexpr std::size_t kNameSize = 16, kIdSize = 5, kMostPerByte = 4;
constexpr std::size_t kCaptionMost = 2 + sizeof(DiskHeader::name) + 3 + sizeof(DiskHeader::id);
constexpr std::size_t kDiskCaption = 2 + kNameSize + 3 + kIdSize;  // a disk's

// A piece of a line's frame, copied as a block of its full size.
struct Frame {
  char bytes[15];
  std::uint8_t size;  // 0: not made yet; kUnusable: too long to be kept
};
constexpr std::uint8_t kUnusable = 0xFF;
constexpr unsigned kFrameSizes = 1000;  // sizes of up to three digits
// The frames' lengths of one byte a character: "123  \"" and "\"  prg<\n".
constexpr std::uint8_t kShortBefore = 6, kShortAfter = 8;

// The table of the image bytes in the form; none for raw bytes.
const Utf8Table* TableOf(TextForm form, CharSet set) {
  switch (form) {
    case TextForm::Raw: return nullptr;
    case TextForm::Utf8: return &Cp1250Table();
    case TextForm::Petscii:
    case TextForm::C64: return &PetsciiTable(set);
  }
  return nullptr;
}

char* WriteText(char* out, std::string_view bytes, const Utf8Table* table) {
  if (table) return table->Write(out, bytes);
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// Keeps the text of a frame in the form, with a newline after it if asked.
void Keep(Frame& frame, std::string_view text, const Utf8Table* table, bool newline) {
  char made[kMostPerByte * EntryLineMax + 1];
  char* end = WriteText(made, text, table);
  if (newline) *end++ = '\n';
  const auto length = static_cast<std::size_t>(end - made);
  frame.size = length > sizeof frame.bytes ? kUnusable : static_cast<std::uint8_t>(length);
  if (frame.size != kUnusable) std::memcpy(frame.bytes, made, length);
}
}  // namespace

struct ImageLines::Frames {
  Frame sizes[kFrameSizes]{};  // by size: the line up to the name
  Frame types[DirEntry::TypeKeys]{};  // by TypeKey: the line after the name, and the newline
  // The same frames where they are of one byte a character (kShortBefore
  // and kShortAfter long), as words of eight bytes (a size's two bytes past
  // its frame zero); 0 where the frame is another, or not made yet. Most
  // lines are of these: a line of them is three words loaded and stored,
  // tested as it is written.
  std::uint64_t shortSizes[kFrameSizes]{};
  std::uint64_t shortTypes[DirEntry::TypeKeys]{};
  std::unique_ptr<C64ListingText> c64;
};

namespace {
// Keeps the frame's word where it is of `length` bytes.
void KeepShort(const Frame& frame, std::size_t length, std::uint64_t& word) {
  if (frame.size == length) std::memcpy(&word, frame.bytes, length);
}
}  // namespace

ImageLines::ImageLines(TextForm form, CharSet set) : form_(form), set_(set), frames_(std::make_unique<Frames>()) {
  if (form == TextForm::C64) frames_->c64 = std::make_unique<C64ListingText>(set);
}

ImageLines::~ImageLines() = default;

std::size_t ImageLines::Bound(const ImageRecord& record) const {
  if (!record.HeaderRead()) return 0;
  if (form_ == TextForm::C64) return C64ListingText::Bound(record.disk);
  // Every byte of a line as at most four of UTF-8, and the newline; the
  // frames written as blocks of their full size.
  return kMostPerByte * (kCaptionMost + record.disk.entries.size() * EntryLineMax) + record.disk.entries.size() + 1 +
         sizeof(Frame);
}

char* ImageLines::WriteEntry(char* out, const DirEntry& entry, const Utf8Table* name, const Utf8Table* frame) {
  // FormatEntryLine's line in the form; its frames kept for the lines after it.
  char line[EntryLineMax];
  const std::size_t n = FormatEntryLine(entry, line);
  const std::size_t nameAt = n - EntryLineNameEnd - kNameSize;
  const std::string_view before(line, nameAt), after(line + nameAt + kNameSize, n - nameAt - kNameSize);
  const unsigned blocks = entry.Blocks();
  if (blocks < kFrameSizes && frames_->sizes[blocks].size == 0) {
    Keep(frames_->sizes[blocks], before, frame, false);
    KeepShort(frames_->sizes[blocks], kShortBefore, frames_->shortSizes[blocks]);
  }
  Frame& type = frames_->types[entry.TypeKey()];
  if (type.size == 0) {
    Keep(type, after, frame, true);
    KeepShort(type, kShortAfter, frames_->shortTypes[entry.TypeKey()]);
  }
  out = WriteText(out, before, frame);
  out = WriteText(out, {line + nameAt, kNameSize}, name);
  out = WriteText(out, after, frame);
  *out++ = '\n';
  return out;
}

template <bool Translated>
char* ImageLines::WriteEntries(char* out, const std::vector<DiskEntry>& entries) {
  // Only the name is image bytes in the PETSCII form: the size, the quotes
  // and the type are the viewer's own ASCII. In the others the whole line
  // takes the form.
  const Utf8Table* name = TableOf(form_, set_);
  const Utf8Table* frame = form_ == TextForm::Petscii ? nullptr : name;
  const Frames& frames = *frames_;
  const plain_text::PlainBytes plain(name ? name->plainEnd : 0x20);
  for (const DiskEntry& diskEntry : entries) {
    const DirEntry& entry = diskEntry;
    const unsigned blocks = entry.Blocks();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry.Name().data());
    // Most lines: frames of one byte a character (the size padded to three
    // digits, then the name's quote; the name's closing quote, the type and
    // its mark, the newline) and a name that stands for itself, so that the
    // line has its one length and the next one's place is known at once.
    const std::uint64_t shortSize = blocks < kFrameSizes ? frames.shortSizes[blocks] : 0;
    const std::uint64_t shortType = frames.shortTypes[entry.TypeKey()];
    if (shortSize != 0 && shortType != 0) {
      // The size's word first: its two bytes past the frame go under the name.
      std::memcpy(out, &shortSize, sizeof shortSize);
      if constexpr (Translated) {
        if (!plain.Sixteen(bytes, out + kShortBefore)) {
          // Written again with the name as its characters.
          out = name->Write(out + kShortBefore, entry.Name());
          std::memcpy(out, &shortType, sizeof shortType);
          out += kShortAfter;
          continue;
        }
      } else {
        std::memcpy(out + kShortBefore, bytes, kNameSize);
      }
      std::memcpy(out + kShortBefore + kNameSize, &shortType, sizeof shortType);
      out += kShortBefore + kNameSize + kShortAfter;
      continue;
    }
    const Frame& size = frames.sizes[blocks < kFrameSizes ? blocks : 0];
    const Frame& type = frames.types[entry.TypeKey()];
    // Neither frame missing (0) nor unusable (kUnusable).
    if (blocks >= kFrameSizes || static_cast<std::uint8_t>(size.size - 1) >= kUnusable - 1 ||
        static_cast<std::uint8_t>(type.size - 1) >= kUnusable - 1) {
      out = WriteEntry(out, entry, name, frame);
      continue;
    }
    std::memcpy(out, size.bytes, sizeof size.bytes);
    out += size.size;
    if constexpr (Translated) {
      out = plain.Sixteen(bytes, out) ? out + kNameSize : name->Write(out, entry.Name());
    } else {
      std::memcpy(out, bytes, kNameSize);
      out += kNameSize;
    }
    std::memcpy(out, type.bytes, sizeof type.bytes);
    out += type.size;
  }
  return out;
}

char* ImageLines::Write(char* out, const ImageRecord& record) {
  if (!record.HeaderRead()) return out;
  const Disk& disk = record.disk;
  if (form_ == TextForm::C64) return frames_->c64->Write(out, disk);
  // The caption, as CaptionText makes it: its frame of spaces and quotes is
  // the same in every form, PETSCII too.
  const Utf8Table* table = TableOf(form_, set_);
  // A disk's is copied where the frame, the name and the ID stand for
  // themselves (the frame's quote among the plain bytes), each byte looked
  // up where not.
  const DiskHeader& header = disk.header;
  std::uint8_t id[16];
  std::memset(id, ' ', sizeof id);
  std::memcpy(id, header.id.data(), header.id.size());
  const plain_text::PlainBytes plain(table ? table->plainEnd : 0x20);
  if (table && table->plainEnd > '"' && header.nameSize == kNameSize && header.idSize == kIdSize &&
      plain.Sixteen(header.name.data(), out + 2) && plain.Sixteen(id, out + kDiskCaption - kIdSize)) {
    std::memcpy(out, " \"", 2);
    std::memcpy(out + 2 + kNameSize, "\"  ", 3);
    out += kDiskCaption;
  } else {
    out = WriteText(out, " \"", table);
    out = WriteText(out, header.Name(), table);
    out = WriteText(out, header.Id().empty() ? "\"" : "\"  ", table);
    out = WriteText(out, header.Id(), table);
  }
  *out++ = '\n';
  return table ? WriteEntries<true>(out, disk.entries) : WriteEntries<false>(out, disk.entries);
}

void ImageLines::Append(std::string& out, const ImageRecord& record) {
  const std::size_t at = out.size();
  out.resize(at + Bound(record));
  char* end = Write(out.data() + at, record);
  out.resize(static_cast<std::size_t>(end - out.data()));
}
