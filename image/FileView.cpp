#include "image/FileView.h"

namespace {

// BASIC V2's keywords by token, 0x80 END to 0xCB GO, as the C64's ROM holds
// them in its keyword table at $A09E (the table the C64-Wiki's "BASIC
// token" page and "Mapping the Commodore 64" list). "^" stands for the
// up-arrow, PETSCII 0x5E.
const char* const kKeywords[] = {
    "END",   "FOR",  "NEXT",   "DATA", "INPUT#", "INPUT", "DIM",   "READ",  "LET",   "GOTO",   "RUN",  "IF",
    "RESTORE", "GOSUB", "RETURN", "REM", "STOP",  "ON",    "WAIT",  "LOAD",  "SAVE",  "VERIFY", "DEF",  "POKE",
    "PRINT#", "PRINT", "CONT", "LIST",  "CLR",   "CMD",   "SYS",   "OPEN",  "CLOSE", "GET",    "NEW",  "TAB(",
    "TO",    "FN",   "SPC(",   "THEN", "NOT",   "STEP",  "+",     "-",     "*",     "/",      "^",    "AND",
    "OR",    ">",    "=",      "<",    "SGN",   "INT",   "ABS",   "USR",   "FRE",   "POS",    "SQR",  "RND",
    "LOG",   "EXP",  "COS",    "SIN",  "TAN",   "ATN",   "PEEK",  "LEN",   "STR$",  "VAL",    "ASC",  "CHR$",
    "LEFT$", "RIGHT$", "MID$", "GO",
};
static_assert(sizeof kKeywords / sizeof *kKeywords == 0xCB - 0x80 + 1);

constexpr std::uint16_t kBasicStart = 0x0801;
constexpr std::size_t kRowBytes = 8;
constexpr std::size_t kScreenColumns = 40;

C64Cell Glyph(std::uint8_t glyph, CharSet set) { return MakeCell(glyph, set); }

// A byte as LIST or quote mode shows it.
C64Cell Quoted(std::uint8_t byte, CharSet set) { return QuotedCell(byte, set); }

// ASCII text of the view's own (digits, capitals, punctuation) in glyphs
// that read the same in both sets: the capitals of the set.
void AppendAscii(C64Line& line, const std::string& text, CharSet set) {
  for (const char c : text) {
    std::uint8_t glyph = static_cast<std::uint8_t>(c);
    if (c >= 'A' && c <= 'Z') glyph = static_cast<std::uint8_t>(set == CharSet::UpperGraphics ? c - 0x40 : c);
    else if (c >= 'a' && c <= 'z') glyph = static_cast<std::uint8_t>(set == CharSet::UpperGraphics ? c - 0x60 : c - 0x20);
    line.push_back(Glyph(glyph & 0x7F, set));
  }
}

// The value in capital hex digits, at least `digits` of them. Written out
// rather than with snprintf, whose MinGW implementation (with its
// floating-point formatting) would be the largest piece of the Windows
// programs that nothing else needs.
std::string Hex(unsigned value, int digits) {
  std::string text;
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return text;
}

// Rows of eight bytes: the address column `label`, the bytes in hex, and
// their characters as quote mode shows them.
void AppendHexRow(std::vector<C64Line>& lines, const std::string& label, const std::uint8_t* bytes, std::size_t n,
                  CharSet set) {
  C64Line line;
  AppendAscii(line, label + " ", set);
  for (std::size_t i = 0; i < kRowBytes; ++i) AppendAscii(line, i < n ? " " + Hex(bytes[i], 2) : "   ", set);
  AppendAscii(line, "  ", set);
  for (std::size_t i = 0; i < n; ++i) line.push_back(Quoted(bytes[i], set));
  lines.push_back(std::move(line));
}

// A hex dump of bytes [from, end), addressed from `address` (16 bits when
// `wrap16`, as memory is).
void AppendHexDump(std::vector<C64Line>& lines, const std::vector<std::uint8_t>& bytes, std::size_t from,
                   std::uint32_t address, bool wrap16, CharSet set) {
  const std::size_t n = bytes.size() - from;
  const int digits = wrap16 || address + n <= 0x10000 ? 4 : 5;
  for (std::size_t at = from; at < bytes.size(); at += kRowBytes) {
    std::uint32_t a = address + static_cast<std::uint32_t>(at - from);
    if (wrap16) a &= 0xFFFF;
    AppendHexRow(lines, Hex(a, digits), bytes.data() + at, std::min(kRowBytes, bytes.size() - at), set);
  }
}

void AppendText(std::vector<C64Line>& lines, const std::vector<std::uint8_t>& bytes, CharSet set) {
  C64Line line;
  bool open = false;
  for (const std::uint8_t b : bytes) {
    if (b == 0x0D) {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    if (line.size() == kScreenColumns) {
      lines.push_back(std::move(line));
      line.clear();
    }
    line.push_back(Quoted(b, set));
    open = true;
  }
  if (open) lines.push_back(std::move(line));
}

void AppendRecords(std::vector<C64Line>& lines, const std::vector<std::uint8_t>& bytes, std::uint8_t length,
                   CharSet set) {
  C64Line head;
  AppendAscii(head, "RECORD LENGTH " + std::to_string(length), set);
  lines.push_back(std::move(head));
  if (length == 0) {
    AppendHexDump(lines, bytes, 0, 0, false, set);
    return;
  }
  std::size_t record = 1;
  for (std::size_t at = 0; at < bytes.size(); at += length, ++record) {
    const std::size_t end = std::min(bytes.size(), at + length);
    for (std::size_t row = at; row < end; row += kRowBytes) {
      std::string label = row == at ? std::to_string(record) : "";
      label.insert(0, label.size() < 5 ? 5 - label.size() : 0, ' ');
      AppendHexRow(lines, label, bytes.data() + row, std::min(kRowBytes, end - row), set);
    }
  }
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

const char* BasicKeyword(std::uint8_t token) {
  return token >= 0x80 && token <= 0xCB ? kKeywords[token - 0x80] : "";
}

bool ListBasic(const std::vector<std::uint8_t>& bytes, CharSet set, std::vector<C64Line>& lines) {
  lines.clear();
  if (bytes.size() < 4 || Word(bytes, 0) != kBasicStart) return false;
  // First the chain alone, so that a file that is no program shows nothing
  // of a listing. Offsets in the file are the address less $0801, plus 2.
  const auto offset = [](std::uint32_t address) { return address - kBasicStart + 2; };
  std::uint32_t line = kBasicStart;
  std::size_t count = 0;
  for (;;) {
    if (offset(line) + 2 > bytes.size()) return false;
    const std::uint16_t link = Word(bytes, offset(line));
    if (link == 0) break;
    // A link, a line number and at least the end byte before the next line.
    if (link < line + 5 || offset(link) > bytes.size() || bytes[offset(link) - 1] != 0) return false;
    line = link;
    ++count;
  }
  if (count == 0) return false;

  // LIST prints the line number, a space and the text. Outside quotes a
  // byte from 0x80 up is a token, printed as its keyword (0xFF is pi,
  // printed as it is); a quote mark toggles quote mode, in which every byte
  // prints as itself and control codes as their reverse glyphs. (LIST also
  // expands tokens after REM: it knows only quotes.) A byte the table has no
  // keyword for (0xCC-0xFE) shows as its own character.
  for (line = kBasicStart; Word(bytes, offset(line)) != 0; line = Word(bytes, offset(line))) {
    const std::size_t at = offset(line), end = offset(Word(bytes, at)) - 1;
    C64Line out;
    for (const char c : std::to_string(Word(bytes, at + 2)) + " ") out.push_back(Quoted(static_cast<std::uint8_t>(c), set));
    bool quoted = false;
    for (std::size_t i = at + 4; i < end; ++i) {
      const std::uint8_t b = bytes[i];
      if (b == '"') quoted = !quoted;
      const char* keyword = quoted ? "" : BasicKeyword(b);
      if (*keyword == 0) {
        out.push_back(Quoted(b, set));
        continue;
      }
      for (const char* k = keyword; *k; ++k) out.push_back(Quoted(static_cast<std::uint8_t>(*k), set));
    }
    lines.push_back(std::move(out));
  }
  return true;
}

ViewForm NaturalViewForm(const DirEntry& entry, const FileBytes& file) {
  switch (KindOf(entry)) {
    case FileKind::Prg: {
      std::vector<C64Line> lines;
      return ListBasic(file.bytes, CharSet::UpperGraphics, lines) ? ViewForm::Basic : ViewForm::Hex;
    }
    case FileKind::Seq:
    case FileKind::Usr: return ViewForm::Text;
    case FileKind::Rel: return ViewForm::Records;
    default: return ViewForm::Hex;
  }
}

std::vector<C64Line> FileViewLines(const DirEntry& entry, const FileBytes& file, CharSet set, bool hex) {
  std::vector<C64Line> lines;
  const FileKind kind = KindOf(entry);
  if (!hex && kind == FileKind::Prg && ListBasic(file.bytes, set, lines)) {
  } else if (!hex && (kind == FileKind::Seq || kind == FileKind::Usr)) {
    AppendText(lines, file.bytes, set);
  } else if (!hex && kind == FileKind::Rel) {
    AppendRecords(lines, file.bytes, RecordLength(entry), set);
  } else if (kind == FileKind::Prg && file.bytes.size() >= 2) {
    const std::uint16_t load = Word(file.bytes, 0);
    C64Line head;
    AppendAscii(head, "LOAD ADDRESS $" + Hex(load, 4), set);
    lines.push_back(std::move(head));
    AppendHexDump(lines, file.bytes, 2, load, true, set);
  } else {
    AppendHexDump(lines, file.bytes, 0, 0, false, set);
  }
  if (!file.Whole()) {
    C64Line last;
    AppendAscii(last, "BROKEN: " + Upper(file.Reason()), set);
    lines.push_back(std::move(last));
  }
  return lines;
}

std::string FileViewText(const std::vector<C64Line>& lines) {
  std::string text;
  for (const C64Line& line : lines) {
    AppendC64LineUtf8(text, line);
    text += '\n';
  }
  return text;
}
