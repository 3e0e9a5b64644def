// What the file view shows of a file, line by line: the window's view and
// the lister's --view both draw these lines.
// - a PRG loaded at $0801 (or $1C01) that LIST would list a line of after a
//   LOAD: the listing as the C64's (the C128's) LIST prints it, up to where
//   LIST stops, with a last line saying why where that is not the
//   program's end (image/Basic);
// - any other PRG: its load address, then a hex dump;
// - SEQ and USR: the text as the C64 prints it;
// and BASIC and text on request as a hex dump;
// - REL: the record length, then each record in hex;
// - DEL and the rest: a hex dump;
// and a PRG on request as its 6502 machine code (image/Disasm), from its
// load address or from the SYS target of its first BASIC line.
// When the file's chain broke, the last lines tell where and why.
//
// Each form reads the bytes in one of three ways: as the C64 shows them in
// either of its character sets, or as ASCII, for a text written on a PC.
// A line's text (the window's items, its copy, --view) writes the C64's
// control codes by name, in braces, so that a copied listing can be typed
// back: {clr}, {home}, {rvs on}, {down}, {red}, {f1}, ..., and {$xx} for a
// code without a name (ControlName).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/C64Text.h"
#include "image/DiskFile.h"

// How the view reads bytes as characters.
enum class Reading : std::uint8_t {
  UpperGraphics,  // the C64's upper-case/graphics set
  LowerUpper,     // the C64's lower/upper-case set
  Ascii,          // ASCII, with a PC's line ends (LF, CR LF) as well as the C64's CR
};
constexpr Reading ReadingOf(CharSet set) {
  return set == CharSet::LowerUpper ? Reading::LowerUpper : Reading::UpperGraphics;
}

enum class ViewForm : std::uint8_t { Basic, Text, Records, Hex, Code };

// The form the view takes for a file unless a hex dump is asked for: the one
// place where that is decided.
ViewForm NaturalViewForm(const DirEntry& entry, const FileBytes& file);
// Whether the view of a file in this form can switch to a hex dump and back
// (H): a text or a BASIC listing, so that what LIST does not show (the
// machine code after a SYS line) can be seen.
constexpr bool HasHexSwitch(ViewForm form) {
  return form == ViewForm::Text || form == ViewForm::Basic || form == ViewForm::Code;
}
// Whether a file can be read as machine code (ViewForm::Code): a PRG with
// a load address and at least one byte after it.
bool HasCode(const DirEntry& entry, const FileBytes& file);

// A view's lines, each held at its own length in one buffer for them all:
// its length (7 bits a byte, the low ones first, bit 7 set where more
// follow), then its cells. Where every 64th line starts is kept, so that a
// line is found from there. A cell is, in the C64's readings, a glyph of the
// set (a screen code, bit 7 set for the reverse video in which quote mode
// shows a control code), and in the ASCII reading a character 0x20-0x7E.
class ViewLines {
 public:
  explicit ViewLines(Reading reading = Reading::UpperGraphics) : reading_(reading) {}

  Reading reading() const { return reading_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::span<const std::uint8_t> operator[](std::size_t index) const;
  // Every line in order, given to f as a span of its cells.
  template <class F>
  void ForEach(F&& f) const {
    for (std::size_t at = 0, i = 0; i < count_; ++i) {
      const std::size_t n = ReadLength(at);
      f(std::span<const std::uint8_t>(cells_.data() + at, n));
      at += n;
    }
  }
  // The cells of the longest line.
  std::size_t Widest() const { return widest_; }
  // The memory the lines hold.
  std::size_t HeldBytes() const { return sizeof *this + cells_.capacity() + marks_.capacity() * sizeof marks_[0]; }

  // Making the lines: a new last line of n cells to be written, or of the
  // cells given; Reserve for the bytes that `lines` lines of `cells` cells
  // in all take; Finish once the last line is in, to let go of room left.
  std::uint8_t* AddLine(std::size_t n);
  void AddLine(std::span<const std::uint8_t> cells);
  void Reserve(std::size_t lines, std::size_t cells);
  void Finish();

 private:
  static constexpr std::size_t kMarkEvery = 64;
  std::size_t ReadLength(std::size_t& at) const;

  Reading reading_;
  std::size_t count_ = 0;
  std::size_t widest_ = 0;
  std::vector<std::uint8_t> cells_;
  std::vector<std::uint32_t> marks_;  // where lines 0, 64, 128, ... start in cells_
};

// The lines of the view in the form given: NaturalViewForm's, or Hex (the
// view's switch for text files).
ViewLines FileViewLines(const DirEntry& entry, const FileBytes& file, ViewForm form, Reading reading);
inline ViewLines FileViewLines(const DirEntry& entry, const FileBytes& file, Reading reading) {
  return FileViewLines(entry, file, NaturalViewForm(entry, file), reading);
}

// The name of a C64 control code (0x00-0x1F, 0x80-0x9F), as it is written
// in braces: "clr", "rvs on", "f1"; nullptr for a code without one.
const char* ControlName(std::uint8_t code);

// A line's text: in UTF-8, or in UTF-16 (the graphics beyond U+FFFF as
// their surrogate pairs), appended.
void AppendLineUtf8(std::string& out, std::span<const std::uint8_t> cells, Reading reading);
void AppendLineUtf16(std::u16string& out, std::span<const std::uint8_t> cells, Reading reading);

// The view as UTF-8 text, one line after another, each ended by "\n"; the
// same for lines of C64 cells, such as a sub-directory's listing.
std::string FileViewText(const ViewLines& lines);
std::string FileViewText(const std::vector<C64Line>& lines);

// The keyword of a BASIC V2 token 0x80-0xCB as PETSCII bytes; empty for
// other bytes.
const char* BasicKeyword(std::uint8_t token);
