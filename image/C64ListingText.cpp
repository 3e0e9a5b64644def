// The C64 listing as text, for the lister. Each line is printed by
// image/C64LinePrinter.h, as the window's cells are, into text; an entry
// line whose size has at most three digits and whose name holds only bytes
// that print as themselves (most names) is put together from pieces made
// the first time they are needed: the lead of its size, the name's bytes
// 16 at a time, the type's place of its type (DirEntry::TypeKey); and so is the last line
// of each count of free blocks. Such lines, and those of names of other
// bytes but a quote (their characters from tables, a byte at a time), are
// written by a loop of their own from a word per size and a block per type
// byte. A test compares the ways over random directories.
#include <bit>
#include <cstring>

#include "image/C64LinePrinter.h"
#include "image/C64Listing.h"
#include "image/DisplayText.h"
#include "rtl/Unicode.h"

namespace {

using c64_lines::LinePrinter;

// The text of every byte as the screen output prints it, from the cells'
// own functions.
struct TextTables {
  Utf8Char printed[256];  // a printable byte; nothing for a control code (it prints nothing outside quote mode)
  Utf8Char quoted[256];   // a control code in quote mode
  // The bytes 0x20 up to plainEnd (exclusive) print as themselves.
  std::uint8_t plainEnd = 0x20;
  // Whether the fill byte 0xA0 prints as a space, as the bytes of a
  // header's name.
  bool fillIsSpace = false;
  // What a name's byte (not a quote) prints as on an entry line, in quote
  // mode before its first 0xA0 and outside it after (a control code acts
  // there, so prints nothing; 0xA0 is a space): PrintEntryName's bytes.
  Utf8Char inName[256];
  Utf8Char afterName[256];
};

TextTables MakeTables(CharSet set) {
  TextTables t{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const int code = PrintedScreenCode(byte);
    if (code >= 0) t.printed[b] = EncodeUtf8(MakeCell(static_cast<std::uint8_t>(code), set).text);
    else t.quoted[b] = EncodeUtf8(QuotedCell(byte, set).text);
  }
  unsigned end = 0x20;
  while (end < 0x80 && t.printed[end].size == 1 && static_cast<unsigned char>(t.printed[end].bytes[0]) == end) ++end;
  // The name's place writes its quotes and spaces as themselves.
  t.plainEnd = static_cast<std::uint8_t>(end > c64_lines::kQuote ? end : 0x20);
  t.fillIsSpace = t.printed[0xA0].size == 1 && t.printed[0xA0].bytes[0] == ' ';
  for (unsigned b = 0; b < 256; ++b) {
    const bool control = screen_codes::IsControl(static_cast<std::uint8_t>(b));
    t.inName[b] = control ? t.quoted[b] : t.printed[b];
    t.afterName[b] = control ? Utf8Char{} : t.printed[b == c64_lines::kShiftedSpace ? ' ' : b];
  }
  return t;
}

// Text written at a pointer, four bytes a character whatever its length
// (room for that is made), the pointer moved on by its length.
class TextSink {
 public:
  TextSink(const TextTables& tables, char* at) : t_(tables), p_(at) {}
  void Quoted(std::uint8_t b) { Put(t_.quoted[b]); }
  void Printed(std::uint8_t b, bool) { Put(t_.printed[b]); }  // reverse video: the same character
  char* At() const { return p_; }

 private:
  void Put(const Utf8Char& c) {
    std::memcpy(p_, c.bytes, 4);
    p_ += c.size;
  }
  const TextTables& t_;
  char* p_;
};

// A piece of a line's text, copied as a block of its full size: the pieces
// of entry lines small, so that those of a run stay in the nearest cache.
template <std::size_t N>
struct PieceOf {
  char bytes[N - 1];
  std::uint8_t size;  // 0: not made yet; kUnusable: too long to be a piece
};
using Piece = PieceOf<16>;
using LinePiece = PieceOf<32>;
constexpr std::uint8_t kUnusable = 0xFF;
constexpr unsigned kPieceSizes = 1000;  // sizes of up to three digits
// The lengths of the pieces of one byte a character: a lead of a size below
// 1 000 (its digits, spaces and the quote, six in all); the type's place
// and the spaces after it, the line's 27 bytes but the lead's spaces and
// the name's 18, and the newline: kShortType less the lead's spaces.
constexpr std::size_t kShortLead = 6, kShortType = c64_lines::kEntryBytes - 18 + 1;

constexpr std::size_t kMostPerChar = 4, kHeaderCells = 2 + 1 + sizeof(DiskHeader::name) + 2 + sizeof(DiskHeader::id), kLastCells = 6 + c64_lines::kLastLineBytes,
                      kEntryCells = 6 + c64_lines::kEntryBytes, kSlack = sizeof(LinePiece);

}  // namespace

struct C64ListingText::Parts {
  explicit Parts(CharSet set) : tables(MakeTables(set)) {}
  TextTables tables;
  Piece leads[kPieceSizes]{};   // by size: the line number, the spaces, the opening quote
  Piece types[3][DirEntry::TypeKeys]{};  // by lead (1-3 spaces) and TypeKey: the type's place, the spaces, the newline
  LinePiece frees[kPieceSizes]{};  // by count: the last line and its newline
  // The same pieces where they are of one byte a character, as the usual
  // line takes them whole. By size: the lead's six bytes as a word, its top
  // byte the whole line's length (the newline's too); 0 where the lead is
  // another or not made yet. By TypeKey: the space after the name's place,
  // the type's place and spaces, one block of 16 whatever the lead (the
  // line's newline goes in after it); a first byte of 0 where the type's
  // place is another or not made yet.
  std::uint64_t shortLeads[kPieceSizes]{};
  struct TypeBlock {
    char bytes[16];
  };
  TypeBlock shortTypes[DirEntry::TypeKeys]{};

  // Makes a piece from what `print` prints on a line of its own.
  template <std::size_t N, class Print>
  void Make(PieceOf<N>& piece, Print print, bool newline) {
    char text[kMostPerChar * kEntryCells + 1];
    TextSink sink(tables, text);
    LinePrinter<TextSink> p(sink);
    print(p);
    char* end = sink.At();
    if (newline) *end++ = '\n';
    const auto n = static_cast<std::size_t>(end - text);
    if (n > sizeof piece.bytes) {
      piece.size = kUnusable;
      return;
    }
    std::memcpy(piece.bytes, text, n);
    piece.size = static_cast<std::uint8_t>(n);
  }
};

namespace {
// The entries from `next` on whose lines are of the usual form (as the
// first way in Write: pieces of one byte a character around a plain name),
// each line its lead's word, the name's 16 bytes, the type's block, the
// closing quote and the newline stored at their places, with no test of
// what was made but whether the two pieces are there. Stops at the first
// other entry, `next` left at it, and gives the end of what was written.
char* WriteUsualEntries(char* out, const DiskEntry*& next, const DiskEntry* last, const C64ListingText::Parts& parts) {
  const TextTables& t = parts.tables;
  const plain_text::PlainBytes plain(t.plainEnd, c64_lines::kQuote);
  for (; next != last; ++next) {
    const DirEntry& entry = *next;
    const unsigned blocks = entry.Blocks();
    if (blocks >= kPieceSizes) break;
    const std::uint64_t lead = parts.shortLeads[blocks];
    const auto& type = parts.shortTypes[entry.TypeKey()];
    if (lead == 0 || type.bytes[0] == 0) break;
    std::memcpy(out, &lead, sizeof lead);
    unsigned fills;
    const auto* name = reinterpret_cast<const std::uint8_t*>(entry.Name().data());
    if (!plain.Sixteen(name, out + kShortLead, &fills)) {
      // A name of other bytes: each byte's characters from the tables, in
      // quote mode up to the closing quote, outside it after; a quote among
      // them (which turns quote mode) is left to the printer.
      const unsigned end = static_cast<unsigned>(std::countr_zero(fills | 0x10000u));
      char* p = out + kShortLead;
      bool quote = false;
      const auto put = [&](const Utf8Char& c, std::uint8_t b) {
        quote |= b == c64_lines::kQuote;
        std::memcpy(p, c.bytes, sizeof c.bytes);
        p += c.size;
      };
      for (unsigned i = 0; i < end; ++i) put(t.inName[name[i]], name[i]);
      *p++ = '"';
      for (unsigned i = end + 1; i < 16; ++i) put(t.afterName[name[i]], name[i]);
      if (quote) break;
      // The space after the bytes where a 0xA0 ended the name, the type's
      // place, its spaces and the newline.
      const unsigned full = end >> 4;
      std::memcpy(p, type.bytes + full, sizeof type.bytes - 1);
      p += static_cast<std::size_t>(lead >> 56) - (kShortLead + 16) - full;
      p[-1] = '\n';
      out = p;
      continue;
    }
    std::memcpy(out + kShortLead + 16, type.bytes, sizeof type.bytes);
    // The closing quote in place of the first 0xA0, or after the 16 bytes
    // in place of the space there.
    out[kShortLead + static_cast<unsigned>(std::countr_zero(fills | 0x10000u))] = '"';
    const auto length = static_cast<std::size_t>(lead >> 56);
    out[length - 1] = '\n';
    out += length;
  }
  return out;
}
}  // namespace

C64ListingText::C64ListingText(CharSet set) : parts_(std::make_unique<Parts>(set)) {}
C64ListingText::~C64ListingText() = default;

std::size_t C64ListingText::Bound(const Disk& disk) {
  return kMostPerChar * (kHeaderCells + kLastCells + kEntryCells * disk.entries.size()) + disk.entries.size() + 2 +
         kSlack;
}

char* C64ListingText::Write(char* out, const Disk& disk) {
  Parts& parts = *parts_;
  const TextTables& t = parts.tables;
  // Prints at `out`, from a line's start or after an opening quote.
  const auto print = [&](auto what, bool quote) {
    TextSink sink(t, out);
    LinePrinter<TextSink> p(sink, quote);
    what(p);
    out = sink.At();
  };
  const auto line = [&](auto what) {
    print(what, false);
    *out++ = '\n';
  };
  const plain_text::PlainBytes plain(t.plainEnd, c64_lines::kQuote);
  // PrintHeaderLine of a disk's plain name and ID (0xA0 a space in both):
  // "0 ", the name in quotes, a space, the ID. Any other is printed.
  {
    std::uint8_t id[16];
    std::memset(id, ' ', sizeof id);
    std::memcpy(id, disk.header.id.data(), disk.header.id.size());
    std::memcpy(out, "0 \"", 3);
    if (t.fillIsSpace && disk.header.nameSize == 16 && disk.header.idSize == 5 &&
        plain.Sixteen(disk.header.name.data(), out + 3) && plain.Sixteen(id, out + 21)) {
      out[19] = '"';
      out[20] = ' ';
      out[26] = '\n';
      out += 27;
    } else {
      line([&](LinePrinter<TextSink>& p) { c64_lines::PrintHeaderLine(p, disk.header); });
    }
  }
  const DiskEntry* next = disk.entries.data();
  const DiskEntry* const last = next + disk.entries.size();
  for (;;) {
    out = WriteUsualEntries(out, next, last, parts);
    if (next == last) break;
    const DirEntry& entry = *next++;
    const unsigned blocks = entry.Blocks();
    const unsigned type = entry.TypeKey();
    const std::size_t lead = c64_lines::EntryLead(blocks);
    Piece* leadPiece = blocks < kPieceSizes ? &parts.leads[blocks] : nullptr;
    Piece& typePiece = parts.types[lead - 1][type];
    const auto* name = reinterpret_cast<const std::uint8_t*>(entry.Name().data());
    // Most lines: a lead and a type's place of one byte a character (the
    // size's digits and spaces up to column 5, its quote; the type, its
    // marks and the spaces to the line's end) around a plain name, so that
    // the line has its one length and the next one's place is known at once.
    // PrintEntryName of plain bytes: the bytes up to the first 0xA0, the
    // closing quote in its place, the rest with 0xA0 as a space, and a space
    // after them; no 0xA0: the 16 bytes and the closing quote.
    const std::size_t typeSize = kShortType - lead;
    unsigned fills = 0;
    if (leadPiece && leadPiece->size == kShortLead && typePiece.size == typeSize) {
      std::memcpy(out, leadPiece->bytes, sizeof leadPiece->bytes);
      char* place = out + kShortLead;
      if (plain.Sixteen(name, place, &fills)) {
        const unsigned end = fills ? static_cast<unsigned>(std::countr_zero(fills)) : 16;
        place[16] = end < 16 ? ' ' : '"';
        if (end < 16) place[end] = '"';
        std::memcpy(place + 17, typePiece.bytes, sizeof typePiece.bytes);
        out = place + 17 + typeSize;
        continue;
      }
    }
    if (leadPiece && leadPiece->size == 0)
      parts.Make(*leadPiece, [&](LinePrinter<TextSink>& p) { c64_lines::PrintEntryLead(p, blocks); }, false);
    if (typePiece.size == 0)
      parts.Make(typePiece, [&](LinePrinter<TextSink>& p) { c64_lines::PrintEntryType(p, entry, lead); }, true);
    if (leadPiece && leadPiece->size == kShortLead && parts.shortLeads[blocks] == 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, leadPiece->bytes, kShortLead);
      parts.shortLeads[blocks] = word | std::uint64_t{kShortLead + 17 + typeSize} << 56;
    }
    if (lead == 1 && typePiece.size == typeSize && parts.shortTypes[type].bytes[0] == 0) {
      // The type's place and the most spaces after it (a lead of one).
      Parts::TypeBlock& block = parts.shortTypes[type];
      std::memset(block.bytes, ' ', sizeof block.bytes);
      std::memcpy(block.bytes + 1, typePiece.bytes, typeSize - 1);
    } else if (parts.shortTypes[type].bytes[0] == 0 && typePiece.size == typeSize) {
      // Made from the same entry's type's place for a lead of one.
      Piece widest{};
      parts.Make(widest, [&](LinePrinter<TextSink>& p) { c64_lines::PrintEntryType(p, entry, 1); }, true);
      if (widest.size == kShortType - 1) {
        Parts::TypeBlock& block = parts.shortTypes[type];
        std::memset(block.bytes, ' ', sizeof block.bytes);
        std::memcpy(block.bytes + 1, widest.bytes, kShortType - 2);
      }
    }
    if (!leadPiece || leadPiece->size == kUnusable || typePiece.size == kUnusable) {
      line([&](LinePrinter<TextSink>& p) { c64_lines::PrintEntryLine(p, entry); });
      continue;
    }
    // Any other: the pieces as long as they are, the name as it prints.
    std::memcpy(out, leadPiece->bytes, leadPiece->size);
    out += leadPiece->size;
    if (plain.Sixteen(name, out, &fills)) {
      const unsigned end = fills ? static_cast<unsigned>(std::countr_zero(fills)) : 16;
      out[16] = end < 16 ? ' ' : '"';
      if (end < 16) out[end] = '"';
      out += 17;
    } else {
      // In quote mode, as after the lead's quote.
      print([&](LinePrinter<TextSink>& p) { c64_lines::PrintEntryName(p, entry.Name()); }, true);
    }
    std::memcpy(out, typePiece.bytes, typePiece.size);
    out += typePiece.size;
  }
  // The last line, the same for the same count.
  const unsigned blocksFree = disk.BlocksFree();
  LinePiece* freePiece = blocksFree < kPieceSizes ? &parts.frees[blocksFree] : nullptr;
  if (freePiece && freePiece->size == 0)
    parts.Make(*freePiece, [&](LinePrinter<TextSink>& p) { c64_lines::PrintBlocksFreeLine(p, blocksFree); }, true);
  if (freePiece && freePiece->size != kUnusable) {
    std::memcpy(out, freePiece->bytes, sizeof freePiece->bytes);
    return out + freePiece->size;
  }
  line([&](LinePrinter<TextSink>& p) { c64_lines::PrintBlocksFreeLine(p, blocksFree); });
  return out;
}
