#include "tools/JsonLine.h"

#include <charconv>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "image/DisplayText.h"
#include "image/DirText.h"
#include "image/Petscii.h"
#include "rtl/Unicode.h"

// --- Texts from the image ----------------------------------------------------
// Each byte's character in the form, as it stands inside a JSON string:
// UTF-8, with quote and backslash escaped (the forms show no control
// character, but one would be escaped too). Looked up per byte: a name is
// written in one pass, with no check left to do. (Outside the unnamed
// namespace: ImageJson names the table.)
struct JsonCell {
  char bytes[7];
  std::uint8_t size;
};

struct JsonTable {
  JsonCell cells[256];
};

namespace {
constexpr char kHex[] = "0123456789abcdef";

// The digits of the numbers below 1 000, left-aligned, their count last.
constexpr unsigned kSmallNumbers = 1000;
struct SmallNumbers {
  char of[kSmallNumbers][4];
};
constexpr SmallNumbers MakeSmallNumbers() {
  SmallNumbers n{};
  for (unsigned v = 0; v < kSmallNumbers; ++v) {
    const unsigned count = v < 10 ? 1 : v < 100 ? 2 : 3;
    for (unsigned i = 0, rest = v; i < count; ++i, rest /= 10) n.of[v][count - 1 - i] = static_cast<char>('0' + rest % 10);
    n.of[v][3] = static_cast<char>(count);
  }
  return n;
}
constexpr SmallNumbers kDigits = MakeSmallNumbers();

template <class Map>
JsonTable MakeJsonTable(Map map) {
  JsonTable table{};
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t c = map(static_cast<std::uint8_t>(b));
    JsonCell& cell = table.cells[b];
    if (c == '"' || c == '\\') {
      cell.bytes[0] = '\\';
      cell.bytes[1] = static_cast<char>(c);
      cell.size = 2;
    } else if (c < 0x20) {
      std::memcpy(cell.bytes, "\\u00", 4);
      cell.bytes[4] = kHex[c >> 4];
      cell.bytes[5] = kHex[c & 0xF];
      cell.size = 6;
    } else {
      const Utf8Char u = EncodeUtf8(c);
      std::memcpy(cell.bytes, u.bytes, u.size);
      cell.size = u.size;
    }
  }
  return table;
}

// Raw bytes are no UTF-8: JSON shows them in code page 1250, as --utf8 does.
const JsonTable& TableOf(TextForm form, CharSet set) {
  static const JsonTable cp1250 = MakeJsonTable(Cp1250Char);
  static const JsonTable upper = MakeJsonTable([](std::uint8_t b) { return PetsciiChar(b, CharSet::UpperGraphics); });
  static const JsonTable lower = MakeJsonTable([](std::uint8_t b) { return PetsciiChar(b, CharSet::LowerUpper); });
  if (form != TextForm::Petscii && form != TextForm::C64) return cp1250;
  return set == CharSet::LowerUpper ? lower : upper;
}

// The most a byte of image text takes in JSON, and the most a cell writes.
constexpr std::size_t kMostPerByte = 6, kCellWrite = sizeof(JsonCell::bytes);

// The end of the run of bytes from 0x20 whose cells are the byte itself,
// quote and backslash aside (they are escaped, and the fast path leaves
// them out), when 0xA0 is a space; 0x20 when it is not: nothing is plain.
std::uint8_t PlainEnd(const JsonTable& table) {
  const JsonCell& fill = table.cells[0xA0];
  if (fill.size != 1 || fill.bytes[0] != ' ') return 0x20;
  unsigned b = 0x20;
  while (b < 0x80 && (b == '"' || b == '\\' ||
                      (table.cells[b].size == 1 && static_cast<unsigned char>(table.cells[b].bytes[0]) == b)))
    ++b;
  return static_cast<std::uint8_t>(b);
}

// Writes at a pointer; the caller makes room for all that is written.
class Writer {
 public:
  explicit Writer(char* at) : p_(at) {}
  char* At() const { return p_; }

  template <std::size_t N>
  void Literal(const char (&text)[N]) {
    std::memcpy(p_, text, N - 1);
    p_ += N - 1;
  }
  void Bytes(const char* bytes, std::size_t n) {
    std::memcpy(p_, bytes, n);
    p_ += n;
  }
  void Char(char c) { *p_++ = c; }
  void Number(unsigned value) {
    if (value < kSmallNumbers) {
      std::memcpy(p_, kDigits.of[value], 4);
      p_ += static_cast<unsigned char>(kDigits.of[value][3]);
    } else {
      p_ = std::to_chars(p_, p_ + 12, value).ptr;
    }
  }
  // A block of N bytes of which the first `size` count.
  template <std::size_t N>
  void Block(const char (&bytes)[N], std::size_t size) {
    std::memcpy(p_, bytes, N);
    p_ += size;
  }
  void Text(std::string_view bytes, const JsonTable& table) {
    for (unsigned char b : bytes) {
      std::memcpy(p_, table.cells[b].bytes, sizeof table.cells[b].bytes);
      p_ += table.cells[b].size;
    }
  }
  // A name's 16 bytes, copied where they stand for themselves.
  void Name(const char* bytes, const JsonTable& table, const plain_text::PlainBytes& plain) {
    if (plain.Sixteen(reinterpret_cast<const std::uint8_t*>(bytes), p_))
      p_ += 16;
    else
      Text({bytes, 16}, table);
  }
  void Hex(std::string_view bytes) {
    for (unsigned char b : bytes) {
      *p_++ = kHex[b >> 4];
      *p_++ = kHex[b & 0xF];
    }
  }
  // The hex of 16 bytes (a name's).
  void Hex16(const char* bytes) {
#ifdef __SSE2__
    // Each byte's two digits, high first: the nibbles side by side, each
    // made '0'-'9' or 'a'-'f'.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), low), lowNibbles = _mm_and_si128(x, low);
    const auto digits = [](__m128i n) {
      const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
      return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
    };
    const __m128i first = digits(_mm_unpacklo_epi8(high, lowNibbles)), second = digits(_mm_unpackhi_epi8(high, lowNibbles));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p_), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p_ + 16), second);
    p_ += 32;
#else
    Hex({bytes, 16});
#endif
  }

 private:
  char* p_;
};

// --- Any text ----------------------------------------------------------------

bool Plain(unsigned char b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }

void WriteEscape(Writer& w, char32_t c) {
  w.Literal("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) w.Char(kHex[c >> shift & 0xF]);
}

// The most a byte of any text takes: a control byte as \u00XX.
constexpr std::size_t kMostPerTextByte = 6;

char* WriteJsonString(char* out, std::string_view text) {
  Writer w(out);
  w.Char('"');
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && Plain(static_cast<unsigned char>(text[run]))) ++run;
    w.Bytes(text.data() + at, run - at);
    if (run == text.size()) break;
    at = run;
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b >= 0x80) {
      const std::size_t n = Utf8SequenceLength(text, at);
      if (n == 0) {
        w.Literal("\xEF\xBF\xBD");  // U+FFFD
        ++at;
      } else if (const char32_t c = Utf8CodePoint(text, at, n); IsC1OrBidiControl(c)) {
        WriteEscape(w, c);  // the same character, never raw on a terminal
        at += n;
      } else {
        w.Bytes(text.data() + at, n);
        at += n;
      }
      continue;
    }
    ++at;
    switch (b) {
      case '"': w.Literal("\\\""); break;
      case '\\': w.Literal("\\\\"); break;
      case '\n': w.Literal("\\n"); break;
      case '\r': w.Literal("\\r"); break;
      case '\t': w.Literal("\\t"); break;
      default: WriteEscape(w, b);
    }
  }
  w.Char('"');
  return w.At();
}

std::size_t JsonStringBound(std::string_view text) { return kMostPerTextByte * text.size() + 2; }

// An entry's object is written from pieces made once for every process:
//   "},{"blocks":  N  ,"name":"  NAME  <type>  T ,"sector":  S ,"type_byte":  <byte>  HEX
// (each starting with the end of the one before it),
// the literals as blocks of 16 bytes of which the first few count, the
// numbers' digits from tables, and the two pieces that follow from the
// entry's type (DirEntry::TypeKey: the kind, locked and closed are bits of
// the type byte, the kind also the disk's) by that key: from the name's
// closing quote to "track"'s colon, and the type byte's digits with
// ,"name_hex":" after them. No piece is made as the entries are written.
struct TypeFields {
  char first[64];
  char second[16];
  std::uint8_t firstSize, secondSize;
};

// A byte's digits followed by a field's name: a track's with ,"sector":,
// a sector's with ,"type_byte": (16 bytes at most), and their lengths.
struct ByteFields {
  char of[256][16];
  std::uint8_t size[256];
};

template <std::size_t N>
ByteFields MakeByteFields(const char (&after)[N]) {
  static_assert(3 + N - 1 <= 16);
  ByteFields f{};
  for (unsigned v = 0; v < 256; ++v) {
    const unsigned count = static_cast<unsigned char>(kDigits.of[v][3]);
    std::memcpy(f.of[v], kDigits.of[v], count);
    std::memcpy(f.of[v] + count, after, N - 1);
    f.size[v] = static_cast<std::uint8_t>(count + N - 1);
  }
  return f;
}

struct EntryTables {
  TypeFields types[DirEntry::TypeKeys];
  ByteFields tracks, sectors;
};

EntryTables MakeEntryTables() {
  EntryTables t{};
  for (unsigned key = 0; key < DirEntry::TypeKeys; ++key) {
    DirEntry e;
    e.Bytes[2] = static_cast<std::uint8_t>(key);
    e.cbmPartitions = key >= 0x100;
    TypeFields& f = t.types[key];
    Writer w(f.first);
    w.Literal("\",\"type\":\"");
    const char* typeName = TypeName(e.Kind());
    for (int k = 0; k < 3; ++k) w.Char(typeName[k]);  // every type name has three letters
    if (e.Locked()) w.Literal("\",\"locked\":true"); else w.Literal("\",\"locked\":false");
    if (e.Closed()) w.Literal(",\"closed\":true"); else w.Literal(",\"closed\":false");
    w.Literal(",\"track\":");
    f.firstSize = static_cast<std::uint8_t>(w.At() - f.first);
    Writer second(f.second);
    second.Number(e.Type());
    second.Literal(",\"name_hex\":\"");
    f.secondSize = static_cast<std::uint8_t>(second.At() - f.second);
  }
  t.tracks = MakeByteFields(",\"sector\":");
  t.sectors = MakeByteFields(",\"type_byte\":");
  return t;
}

const EntryTables& Entries() {
  static const EntryTables tables = MakeEntryTables();
  return tables;
}

// The literals before and after an entry's size, each in a block of 16.
constexpr char kBlocksField[16] = "\"},{\"blocks\":";
constexpr std::size_t kBlocksFieldSize = 13;
constexpr char kNameField[16] = ",\"name\":\"";
constexpr std::size_t kNameFieldSize = 9;

// What an entry's object takes at most: the literals and numbers about
// 140 bytes, the name 16 bytes in the form, and the blocks written whole
// past the end.
constexpr std::size_t kMostPerEntry = 176 + 16 * kMostPerByte + kCellWrite + 64;
}  // namespace

ImageJson::ImageJson(TextForm form, CharSet set)
    : table_(&TableOf(form, set)) {
  Entries();  // made before the first image
  plainEnd_ = PlainEnd(*table_);
}

ImageJson::~ImageJson() = default;

std::size_t ImageJson::Bound(std::string_view path, const ImageRecord& record, const std::string* archive,
                             const std::string* member) {
  const DiskHeader& header = record.disk.header;
  const std::size_t texts = 2 * (header.name.size() + header.id.size()) + 5;  // the caption repeats both
  return JsonStringBound(path) + 2 * path.size() + 32 + 32 + (archive ? JsonStringBound(*archive) : 0) +
         (member ? JsonStringBound(*member) : 0) + 128 + 16 + texts * kMostPerByte + kCellWrite +
         record.disk.entries.size() * kMostPerEntry + JsonStringBound(record.error) + 16 + sizeof(TypeFields::first);
}

char* ImageJson::Write(char* out, std::string_view path, const ImageRecord& record, const std::string* archive,
                       const std::string* member) {
  const JsonTable& table = *table_;
  Writer w(out);
  w.Literal("{\"path\":");
  w = Writer(WriteJsonString(w.At(), path));
  if (!IsValidUtf8(path)) {  // its text is not all of it: its bytes too
    w.Literal(",\"path_hex\":\"");
    w.Hex(path);
    w.Char('"');
  }
  w.Literal(",\"archive\":");
  if (archive) w = Writer(WriteJsonString(w.At(), *archive)); else w.Literal("null");
  w.Literal(",\"member\":");
  if (member) w = Writer(WriteJsonString(w.At(), *member)); else w.Literal("null");
  w.Literal(",\"format\":\"");
  for (const char* c = FormatName(record.disk.format); *c; ++c) w.Char(*c);
  w.Char('"');
  const DiskHeader& header = record.disk.header;
  const plain_text::PlainBytes plain(plainEnd_, '"', '\\');
  if (record.HeaderRead()) {
    // Disk name and ID as the form writes them: copied where they stand
    // for themselves, each byte looked up where not.
    char name[16], id[16];
    std::uint8_t idBytes[16];
    std::memset(idBytes, ' ', sizeof idBytes);
    std::memcpy(idBytes, header.id.data(), header.id.size());
    const bool plainHeader = header.nameSize == sizeof name && header.idSize == 5 &&
                             plain.Sixteen(header.name.data(), name) && plain.Sixteen(idBytes, id);
    const auto text = [&](std::string_view bytes, const char* plainText) {
      if (plainHeader)
        w.Bytes(plainText, bytes.size());
      else
        w.Text(bytes, table);
    };
    w.Literal(",\"disk_name\":\"");
    text(header.Name(), name);
    w.Literal("\",\"disk_id\":\"");
    text(header.Id(), id);
    // The caption as CaptionText makes it; its frame of spaces and quotes
    // is the same in every form.
    w.Literal("\",\"caption\":\"");
    w.Text(" \"", table);
    text(header.Name(), name);
    w.Text(header.Id().empty() ? "\"" : "\"  ", table);
    text(header.Id(), id);
    w.Literal("\",\"blocks_free\":");
    w.Number(record.disk.BlocksFree());
    w.Literal(",\"entries\":");
  } else {
    w.Literal(",\"disk_name\":null,\"disk_id\":null,\"caption\":null,\"blocks_free\":null,\"entries\":");
  }
  // Each entry's object starts with the end of the one before it and a
  // comma; the first one's three bytes are written over the colon before
  // the list and the quote before that, which are put back, and the comma
  // becomes the bracket that opens the list.
  const std::vector<DiskEntry>& entries = record.disk.entries;
  char* const list = w.At();
  if (entries.empty()) {
    w.Char('[');
  } else {
    w = Writer(list - 2);
    const EntryTables& tables = Entries();
    for (const DiskEntry& e : entries) {
      const TypeFields& type = tables.types[e.TypeKey()];
      w.Block(kBlocksField, kBlocksFieldSize);
      w.Number(e.Blocks());
      w.Block(kNameField, kNameFieldSize);
      w.Name(e.Name().data(), table, plain);
      w.Block(type.first, type.firstSize);
      w.Block(tables.tracks.of[e.FirstTrack()], tables.tracks.size[e.FirstTrack()]);
      w.Block(tables.sectors.of[e.FirstSector()], tables.sectors.size[e.FirstSector()]);
      w.Block(type.second, type.secondSize);
      w.Hex16(e.Name().data());
    }
    w.Literal("\"}");
    list[-2] = '"';
    list[-1] = ':';
    list[0] = '[';
  }
  w.Literal("],\"error\":");
  if (record.failed) w = Writer(WriteJsonString(w.At(), record.error)); else w.Literal("null");
  w.Literal("}\n");
  return w.At();
}

void ImageJson::Append(std::string& out, std::string_view path, const ImageRecord& record,
                       const std::string* archive, const std::string* member) {
  const std::size_t at = out.size();
  out.resize(at + Bound(path, record, archive, member));
  char* end = Write(out.data() + at, path, record, archive, member);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendJsonString(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + JsonStringBound(text));
  char* end = WriteJsonString(out.data() + at, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendImageJson(std::string& out, std::string_view path, const ImageRecord& record, TextForm form,
                     CharSet set, const std::string* archive, const std::string* member) {
  ImageJson(form, set).Append(out, path, record, archive, member);
}
