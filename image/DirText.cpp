#include "image/DirText.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/Formats.h"
#include "rtl/Unicode.h"

void PadLeft(std::string& text, std::uint8_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

std::size_t FormatEntryLine(const DirEntry& entry, char* out) {
  // The drive's reading of the type byte (DirEntry): the type, then "<" for
  // a locked file, " " for a closed one and "*" for one never closed.
  const char* typeText = TypeName(entry.Kind());
  const char mark = entry.Locked() ? '<' : entry.Closed() ? ' ' : '*';

  // At most five digits: the line never needs more than its buffer.
  char digits[5];
  std::size_t n = 0;
  for (unsigned v = entry.Blocks(); n == 0 || v != 0; v /= 10) digits[4 - n++] = static_cast<char>('0' + v % 10);
  char* p = out;
  for (std::size_t i = n; i < 3; ++i) *p++ = ' ';  // PadLeft to width 3
  for (std::size_t i = 5 - n; i < 5; ++i) *p++ = digits[i];
  p = std::copy_n("  \"", 3, p);
  // The name is always 16 bytes: padding to 16 never changes it. Copied
  // as a block of known size, it costs no call.
  std::memcpy(p, entry.Name().data(), 16);
  p += 16;
  p = std::copy_n("\"  ", 3, p);
  p = std::copy_n(typeText, 3, p);
  *p++ = mark;
  return static_cast<std::size_t>(p - out);
}

void FormatEntryLine(const DirEntry& entry, std::string& line) {
  // Put together in a buffer of its own and copied once: no line costs an
  // allocation once `line` has grown.
  char text[EntryLineMax];
  line.assign(text, FormatEntryLine(entry, text));
}

std::string EntryLine(const DirEntry& entry) {
  std::string line;
  FormatEntryLine(entry, line);
  return line;
}

std::string CaptionText(std::string_view diskName, std::string_view diskId) {
  std::string caption = " \"";
  caption += diskName;
  caption += '"';
  if (diskId.empty()) return caption;
  caption += "  ";
  caption += diskId;
  return caption;
}

namespace {
// Centred by leading spaces, counted in characters (the text is UTF-8).
std::string Centred(std::string name) {
  const long n = 15 - static_cast<long>(Utf8Length(name) / 2);
  if (n > 0) name.insert(0, static_cast<std::size_t>(n), ' ');
  return name;
}
}  // namespace

std::string MakeDisplayName(std::string_view path, std::string_view extension) {
  // The path is UTF-8: the extension's three characters and the centring
  // are counted in characters, not bytes.
  std::string name(path.substr(path.find_last_of('\\') + 1));  // npos + 1 == 0: the whole path
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot, Utf8Advance(name, dot + 1, 3) - dot);
  name += extension;
  return Centred(std::move(name));
}

std::string MakeMemberDisplayName(std::string_view archiveName, std::string_view member, std::string_view extension) {
  std::string name(archiveName);
  name += ": ";
  const std::size_t start = name.size();
  name += member;
  if (!FormatExtension(member).empty()) {
    // The extension is the last four characters before any trailing dots
    // and spaces (FormatOfName's reading), which stay.
    std::size_t end = name.size();
    while (end > start && (name[end - 1] == '.' || name[end - 1] == ' ')) --end;
    name.replace(end - 4, 4, extension);
  }
  return Centred(std::move(name));
}
