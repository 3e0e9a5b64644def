#include "image/FileView.h"

#include <algorithm>
#include <string_view>

#include "image/Basic.h"
#include "image/Disasm.h"
#include "image/ScreenCodes.h"
#include "rtl/Ascii.h"
#include "rtl/Unicode.h"

namespace {

// The names of the control codes, as C64 listings write them between braces:
// the names VICE's petcat writes and reads (its tables of the codes of the
// C64's KERNAL, as the Programmer's Reference Guide's appendix of character
// codes lists them), with RVS ON and RVS OFF as "rvs on" and "rvs off", as
// printed listings spell them and petcat reads them too. 0x00-0x1F, then
// 0x80-0x9F; nullptr where a code has no name ({$xx}).
const char* const kControlNames[2][32] = {
    {nullptr, nullptr, nullptr, "stop",  nullptr, "wht",   nullptr, nullptr, "dish", "ensh", nullptr,
     nullptr, nullptr, "return", "swlc", nullptr, nullptr, "down",  "rvs on", "home", "del",  nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, "esc",   "red",   "rght",  "grn",  "blu"},
    {nullptr, "orng", nullptr, nullptr, nullptr, "f1",   "f3",   "f5",   "f7",   "f2",    "f4",
     "f6",    "f8",   "sret",  "swuc",  nullptr, "blk",  "up",   "rvs off", "clr", "inst", "brn",
     "lred",  "gry1", "gry2",  "lgrn",  "lblu",  "gry3", "pur",  "left", "yel",  "cyn"},
};

constexpr std::size_t kRowBytes = 8;
constexpr std::size_t kScreenColumns = 40;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The glyph quote mode shows for each byte, in both sets: a control code's
// in reverse (screen_codes::QuotedControlGlyph), a printable byte's as the
// KERNAL prints it.
struct QuotedGlyphs {
  std::uint8_t of[256];
  constexpr QuotedGlyphs() : of{} {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      of[b] = screen_codes::IsControl(byte) ? screen_codes::QuotedControlGlyph(byte) : screen_codes::PrintedCode(byte);
    }
  }
};
constexpr QuotedGlyphs kQuoted;

int SetIndex(Reading reading) { return reading == Reading::LowerUpper ? 1 : 0; }
bool IsC64(Reading reading) { return reading != Reading::Ascii; }

// The control code of a glyph of reverse video, as quote mode shows the
// codes: the first row as the reverse of screen codes 00-1F, the second as
// the reverse of 40-5F (screen_codes::QuotedControlGlyph); -1 for a glyph
// that shows no control code.
int ControlOfGlyph(std::uint8_t glyph) {
  if (glyph >= 0x80 && glyph <= 0x9F) return glyph - 0x80;
  if (glyph >= 0xC0 && glyph <= 0xDF) return glyph - 0x40;
  return -1;
}

// The text of each cell, worked out once: per reading, the UTF-8 and the
// UTF-16 of the 256 cells.
struct CellText {
  char utf8[12];
  std::uint8_t utf8Size;
  char16_t utf16[12];
  std::uint8_t utf16Size;
};

void SetText(CellText& t, std::string_view ascii) {
  t.utf8Size = t.utf16Size = static_cast<std::uint8_t>(ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    t.utf8[i] = ascii[i];
    t.utf16[i] = static_cast<char16_t>(ascii[i]);
  }
}

void SetText(CellText& t, char32_t c) {
  const Utf8Char u = EncodeUtf8(c);
  std::copy(u.bytes, u.bytes + u.size, t.utf8);
  t.utf8Size = u.size;
  t.utf16Size = static_cast<std::uint8_t>(PutUtf16(c, t.utf16) - t.utf16);
}

std::string Braced(std::uint8_t code) {
  if (const char* name = ControlName(code)) return std::string("{") + name + "}";
  return std::string("{$") + "0123456789abcdef"[code >> 4] + "0123456789abcdef"[code & 15] + "}";
}

struct Tables {
  CellText text[3][256];
  // The view's own ASCII text (digits, capitals, punctuation) as cells that
  // read the same in both sets: the capitals of the set.
  std::uint8_t own[2][128];
  Tables() {
    for (const Reading reading : {Reading::UpperGraphics, Reading::LowerUpper, Reading::Ascii}) {
      const int r = static_cast<int>(reading);
      for (int c = 0; c < 256; ++c) {
        CellText& t = text[r][c];
        const auto cell = static_cast<std::uint8_t>(c);
        if (!IsC64(reading)) {
          if (c >= 0x20 && c < 0x7F) SetText(t, std::string_view(reinterpret_cast<const char*>(&cell), 1));
          else SetText(t, U'\uFFFD');
        } else if (const int code = ControlOfGlyph(cell); code >= 0) {
          SetText(t, Braced(static_cast<std::uint8_t>(code)));
        } else {
          SetText(t, screen_codes::Char(cell, reading == Reading::LowerUpper));
        }
      }
    }
    for (const int s : {0, 1})
      for (int c = 0; c < 128; ++c) {
        int glyph = c;
        if (c >= 'A' && c <= 'Z') glyph = s == 0 ? c - 0x40 : c;
        else if (c >= 'a' && c <= 'z') glyph = s == 0 ? c - 0x60 : c - 0x20;
        own[s][c] = static_cast<std::uint8_t>(glyph & 0x7F);
      }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

// The cells of the lines being made, in one reading: the view's own text,
// and the file's bytes as each form shows them.
class Maker {
 public:
  Maker(ViewLines& lines, Reading reading)
      : lines_(lines), c64_(IsC64(reading)), own_(TheTables().own[SetIndex(reading)]) {}

  // A character of the view's own (ASCII) text.
  std::uint8_t Own(char c) const {
    const auto u = static_cast<unsigned char>(c) & 0x7F;
    return c64_ ? own_[u] : static_cast<std::uint8_t>(u);
  }
  void AppendOwn(std::string_view text) {
    for (const char c : text) line_.push_back(Own(c));
  }
  // A byte of the file as quote mode shows it: in the C64's readings its
  // glyph, a control code's in reverse; in the ASCII one the character, or
  // a byte that is none as {$xx}.
  void AppendByte(std::uint8_t b) {
    if (c64_) {
      line_.push_back(kQuoted.of[b]);
    } else if (b >= 0x20 && b < 0x7F) {
      line_.push_back(b);
    } else {
      const std::uint8_t escaped[] = {'{', '$', static_cast<std::uint8_t>("0123456789abcdef"[b >> 4]),
                                      static_cast<std::uint8_t>("0123456789abcdef"[b & 15]), '}'};
      line_.insert(line_.end(), std::begin(escaped), std::end(escaped));
    }
  }
  // A byte in a hex dump's column of characters: one cell, '.' in the ASCII
  // reading for a byte that is no character.
  std::uint8_t Column(std::uint8_t b) const {
    if (c64_) return kQuoted.of[b];
    return b >= 0x20 && b < 0x7F ? b : static_cast<std::uint8_t>('.');
  }
  bool C64() const { return c64_; }
  std::size_t Size() const { return line_.size(); }
  void Push(std::uint8_t cell) { line_.push_back(cell); }
  // The line made so far becomes the next line of the view.
  void EndLine() {
    lines_.AddLine(line_);
    line_.clear();
  }
  ViewLines& Lines() { return lines_; }

 private:
  ViewLines& lines_;
  bool c64_;
  const std::uint8_t* own_;
  std::vector<std::uint8_t> line_;  // kept from one line to the next
};

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::string Hex(unsigned value, int digits) {
  std::string text;
  do {
    text.insert(text.begin(), kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

// A row of up to eight bytes: the address column `label`, the bytes in hex,
// and their characters. Written in one go, in storage of its final size.
void AppendHexRow(Maker& m, std::string_view label, const std::uint8_t* bytes, std::size_t n) {
  std::uint8_t* out = m.Lines().AddLine(label.size() + 1 + 3 * kRowBytes + 2 + n);
  const std::uint8_t space = m.Own(' ');
  for (const char c : label) *out++ = m.Own(c);
  *out++ = space;
  for (std::size_t i = 0; i < kRowBytes; ++i) {
    *out++ = space;
    *out++ = i < n ? m.Own(kHexDigits[bytes[i] >> 4]) : space;
    *out++ = i < n ? m.Own(kHexDigits[bytes[i] & 15]) : space;
  }
  *out++ = space;
  *out++ = space;
  for (std::size_t i = 0; i < n; ++i) *out++ = m.Column(bytes[i]);
}

// A hex dump of bytes [from, end), addressed from `address` (16 bits when
// `wrap16`, as memory is).
void AppendHexDump(Maker& m, const std::vector<std::uint8_t>& bytes, std::size_t from, std::uint32_t address,
                   bool wrap16) {
  const std::size_t n = bytes.size() - from;
  const int digits = wrap16 || address + n <= 0x10000 ? 4 : 5;
  const std::size_t rows = (n + kRowBytes - 1) / kRowBytes;
  m.Lines().Reserve(rows, rows * (digits + 3 + 4 * kRowBytes));
  char label[5];
  for (std::size_t at = from; at < bytes.size(); at += kRowBytes) {
    std::uint32_t a = address + static_cast<std::uint32_t>(at - from);
    if (wrap16) a &= 0xFFFF;
    for (int d = digits - 1; d >= 0; --d, a >>= 4) label[d] = kHexDigits[a & 15];
    AppendHexRow(m, {label, static_cast<std::size_t>(digits)}, bytes.data() + at,
                 std::min(kRowBytes, bytes.size() - at));
  }
}

// RETURN and shift-RETURN, which both start a new screen line when the
// screen editor prints them ($E716).
constexpr bool IsReturn(std::uint8_t b) { return b == 0x0D || b == 0x8D; }

// The text as the C64 prints it: a RETURN (0x0D) or shift-RETURN (0x8D) ends a line, and a line
// goes on in the next row after 40 characters, the screen's width. Read as
// ASCII: LF, CR LF and a lone CR end a line, a tab goes on to the next
// column of 8, and a line is as long as it is.
void AppendText(Maker& m, const std::vector<std::uint8_t>& bytes) {
  m.Lines().Reserve(bytes.size() / kScreenColumns + 1, bytes.size());
  if (m.C64()) {
    // Each line's glyphs written in one go: up to 40 bytes, or fewer before
    // a RETURN or shift-RETURN, which ends the line and is no part of it.
    for (std::size_t i = 0; i < bytes.size();) {
      std::size_t end = i;
      while (end < bytes.size() && end - i < kScreenColumns && !IsReturn(bytes[end])) ++end;
      if (end > i || end < bytes.size()) {
        std::uint8_t* out = m.Lines().AddLine(end - i);
        for (std::size_t k = i; k < end; ++k) *out++ = m.Column(bytes[k]);
      }
      i = end < bytes.size() && IsReturn(bytes[end]) ? end + 1 : end;
    }
    return;
  }
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b == 0x0D || b == 0x0A) {
      if (b == 0x0D && i + 1 < bytes.size() && bytes[i + 1] == 0x0A) ++i;
      m.EndLine();
      open = false;
      continue;
    }
    if (b == '\t') {
      do m.Push(m.Own(' '));
      while (m.Size() % 8 != 0);
    } else {
      m.AppendByte(b);
    }
    open = true;
  }
  if (open) m.EndLine();
}

void AppendRecords(Maker& m, const std::vector<std::uint8_t>& bytes, std::uint8_t length) {
  m.AppendOwn("RECORD LENGTH " + std::to_string(length));
  m.EndLine();
  if (length == 0) {
    AppendHexDump(m, bytes, 0, 0, false);
    return;
  }
  std::size_t record = 1;
  for (std::size_t at = 0; at < bytes.size(); at += length, ++record) {
    const std::size_t end = std::min(bytes.size(), at + length);
    for (std::size_t row = at; row < end; row += kRowBytes) {
      std::string label = row == at ? std::to_string(record) : "";
      label.insert(0, label.size() < 5 ? 5 - label.size() : 0, ' ');
      AppendHexRow(m, label, bytes.data() + row, std::min(kRowBytes, end - row));
    }
  }
}

// The view's own text of more than 40 characters, in lines of up to 40
// broken after a space, so that the whole of it is seen in the window.
void AppendWrapped(Maker& m, std::string_view text) {
  while (!text.empty()) {
    std::size_t n = text.size();
    if (n > kScreenColumns) {
      const std::size_t space = text.rfind(' ', kScreenColumns);
      n = space == std::string_view::npos || space == 0 ? kScreenColumns : space;
    }
    m.AppendOwn(text.substr(0, n));
    m.EndLine();
    text.remove_prefix(n);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

// The program's listing as the machine's LIST prints it after a LOAD
// (image/Basic), when the file is loaded where a C64's or a C128's BASIC
// program starts; no lines otherwise.
basic::Listing BasicListing(const std::vector<std::uint8_t>& bytes) {
  basic::Dialect dialect{};
  if (bytes.size() < 2 || !basic::DialectOf(Word(bytes, 0), dialect)) return {};
  return basic::ListProgram(bytes, dialect);
}

// The listing's screen lines, each PETSCII byte a cell as quote mode shows
// it (the control codes LIST prints, which DEL and RETURN are not, show in
// reverse), then, where LIST stopped before the program's end, why.
void AppendBasic(Maker& m, const basic::Listing& listing) {
  std::size_t cells = 0;
  for (const basic::ListedLine& line : listing.lines) cells += line.bytes.size();
  m.Lines().Reserve(listing.lines.size() + 2, cells);
  for (const basic::ListedLine& line : listing.lines) {
    for (const char c : line.bytes) m.AppendByte(static_cast<std::uint8_t>(c));
    m.EndLine();
  }
  if (listing.end != basic::ListEnd::EndOfProgram) AppendWrapped(m, listing.EndText());
}

}  // namespace

// ---------------------------------------------------------------- the lines

std::size_t ViewLines::ReadLength(std::size_t& at) const {
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = cells_[at++];
    n |= static_cast<std::size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return n;
  }
}

std::span<const std::uint8_t> ViewLines::operator[](std::size_t index) const {
  std::size_t at = marks_[index / kMarkEvery];
  for (std::size_t i = index / kMarkEvery * kMarkEvery; i < index; ++i) at += ReadLength(at);
  const std::size_t n = ReadLength(at);
  return {cells_.data() + at, n};
}

std::uint8_t* ViewLines::AddLine(std::size_t n) {
  if (count_ % kMarkEvery == 0) marks_.push_back(static_cast<std::uint32_t>(cells_.size()));
  ++count_;
  widest_ = std::max(widest_, n);
  for (std::size_t rest = n;; rest >>= 7) {
    cells_.push_back(static_cast<std::uint8_t>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0)));
    if (rest <= 0x7F) break;
  }
  const std::size_t at = cells_.size();
  cells_.resize(at + n);
  return cells_.data() + at;
}

void ViewLines::AddLine(std::span<const std::uint8_t> cells) {
  std::copy(cells.begin(), cells.end(), AddLine(cells.size()));
}

void ViewLines::Reserve(std::size_t lines, std::size_t cells) {
  cells_.reserve(cells_.size() + lines + cells);
  marks_.reserve(marks_.size() + lines / kMarkEvery + 1);
}

void ViewLines::Finish() {
  const auto roomy = [](const auto& v) { return v.capacity() > v.size() + v.size() / 8 + 16; };
  if (roomy(cells_)) cells_.shrink_to_fit();
  if (roomy(marks_)) marks_.shrink_to_fit();
}

// ---------------------------------------------------------------- the forms

const char* BasicKeyword(std::uint8_t token) { return basic::Keyword(basic::Dialect::C64, token); }

const char* ControlName(std::uint8_t code) {
  if ((code & 0x7F) >= 0x20) return nullptr;
  return kControlNames[code >> 7][code & 0x1F];
}

ViewForm NaturalViewForm(const DirEntry& entry, const FileBytes& file) {
  switch (entry.Kind()) {
    case FileKind::Prg: return BasicListing(file.bytes).lines.empty() ? ViewForm::Hex : ViewForm::Basic;
    case FileKind::Seq:
    case FileKind::Usr: return ViewForm::Text;
    case FileKind::Rel: return ViewForm::Records;
    default: return ViewForm::Hex;
  }
}

bool HasCode(const DirEntry& entry, const FileBytes& file) {
  return entry.Kind() == FileKind::Prg && file.bytes.size() > 2;
}

ViewLines FileViewLines(const DirEntry& entry, const FileBytes& file, ViewForm form, Reading reading) {
  ViewLines lines(reading);
  Maker m(lines, reading);
  switch (form) {
    case ViewForm::Basic: AppendBasic(m, BasicListing(file.bytes)); break;
    case ViewForm::Text: AppendText(m, file.bytes); break;
    case ViewForm::Records: AppendRecords(m, file.bytes, entry.RecordLength()); break;
    case ViewForm::Code: {
      // The lines as the lister's --disasm prints them.
      const std::vector<DisasmLine> code = DisassembleProgram(file.bytes);
      lines.Reserve(code.size(), code.size() * 32);
      for (const DisasmLine& line : code) {
        m.AppendOwn(DisasmLineText(line));
        m.EndLine();
      }
      break;
    }
    case ViewForm::Hex:
      if (entry.Kind() == FileKind::Prg && file.bytes.size() >= 2) {
        const std::uint16_t load = Word(file.bytes, 0);
        m.AppendOwn("LOAD ADDRESS $" + Hex(load, 4));
        m.EndLine();
        AppendHexDump(m, file.bytes, 2, load, true);
      } else {
        AppendHexDump(m, file.bytes, 0, 0, false);
      }
      break;
  }
  if (!file.Whole()) AppendWrapped(m, "BROKEN: " + AsciiUppered(file.Reason()));
  lines.Finish();
  return lines;
}

// ---------------------------------------------------------------- the text

void AppendLineUtf8(std::string& out, std::span<const std::uint8_t> cells, Reading reading) {
  const CellText* text = TheTables().text[static_cast<int>(reading)];
  for (const std::uint8_t c : cells) out.append(text[c].utf8, text[c].utf8Size);
}

void AppendLineUtf16(std::u16string& out, std::span<const std::uint8_t> cells, Reading reading) {
  // Thousands of lines at a time in the window: its size first, then the
  // units written in place.
  const CellText* text = TheTables().text[static_cast<int>(reading)];
  std::size_t n = 0;
  for (const std::uint8_t c : cells) n += text[c].utf16Size;
  std::size_t at = out.size();
  out.resize(at + n);
  char16_t* units = out.data();
  for (const std::uint8_t c : cells) {
    const CellText& t = text[c];
    if (t.utf16Size == 1) {  // most cells
      units[at++] = t.utf16[0];
      continue;
    }
    for (std::uint8_t i = 0; i < t.utf16Size; ++i) units[at++] = t.utf16[i];
  }
}

std::string FileViewText(const ViewLines& lines) {
  std::string text;
  lines.ForEach([&](std::span<const std::uint8_t> cells) {
    AppendLineUtf8(text, cells, lines.reading());
    text += '\n';
  });
  return text;
}

std::string FileViewText(const std::vector<C64Line>& lines) {
  std::string text;
  for (const C64Line& line : lines) {
    AppendC64LineUtf8(text, line);
    text += '\n';
  }
  return text;
}
