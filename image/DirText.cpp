#include "image/DirText.h"

#include <algorithm>
#include <charconv>

#include "rtl/Unicode.h"

const char* const FileTypeNames[5] = {"del", "seq", "prg", "usr", "rel"};
const char* const LockMarks[2] = {"<", " "};

void PadLeft(std::string& text, std::uint8_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

void FormatEntryLine(const DirEntry& entry, std::string& line) {
  // The drive's reading of the type byte: bits 0-2 the type, bit 6 locked,
  // bit 7 closed. For 0x80-0x84 and 0xC0-0xC4 this is the classic table
  // lookup; every other byte still lands inside the table.
  const std::uint8_t type = entry.FileType();
  const unsigned kind = type & 0x07;
  const char* typeText = kind < 5 ? FileTypeNames[kind] : UnknownTypeName;
  const char* mark = (type & 0x40) ? LockMarks[0] : (type & 0x80) ? LockMarks[1] : UnclosedMark;

  // The line is put together in a buffer of its own and copied once: at
  // most five digits, so no line costs an allocation once `line` has grown.
  char digits[8];
  const char* end = std::to_chars(digits, digits + sizeof digits, entry.Blocks()).ptr;
  const auto n = static_cast<std::size_t>(end - digits);
  char text[48];
  char* p = text;
  for (std::size_t i = n; i < 3; ++i) *p++ = ' ';  // PadLeft to width 3
  p = std::copy_n(digits, n, p);
  p = std::copy_n("  \"", 3, p);
  const std::string_view name = entry.Name();  // always 16 bytes: padding to 16 never changes it
  p = std::copy(name.begin(), name.end(), p);
  p = std::copy_n("\"  ", 3, p);
  p = std::copy_n(typeText, 3, p);
  *p++ = *mark;
  line.assign(text, static_cast<std::size_t>(p - text));
}

std::string EntryLine(const DirEntry& entry) {
  std::string line;
  FormatEntryLine(entry, line);
  return line;
}

std::string CaptionText(std::string_view diskName, std::string_view diskId) {
  std::string caption = " \"";
  caption += diskName;
  caption += "\"  ";
  caption += diskId;
  return caption;
}

std::string MakeDisplayName(std::string_view path) {
  // The path is UTF-8: the extension's three characters and the centring
  // are counted in characters, not bytes.
  std::string name(path.substr(path.find_last_of('\\') + 1));  // npos + 1 == 0: the whole path
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot, Utf8Advance(name, dot + 1, 3) - dot);
  name += ".d64";
  const long n = 15 - static_cast<long>(Utf8Length(name) / 2);
  if (n > 0) name.insert(0, static_cast<std::size_t>(n), ' ');
  return name;
}
