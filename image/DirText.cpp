#include "image/DirText.h"

const char* const FileTypeNames[5] = {"del", "seq", "prg", "usr", "rel"};
const char* const LockMarks[2] = {"<", " "};

void PadLeft(std::string& text, std::uint8_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
}

std::string EntryLine(const DirEntry& entry) {
  // The drive's reading of the type byte: bits 0-2 the type, bit 6 locked,
  // bit 7 closed. For 0x80-0x84 and 0xC0-0xC4 this is the classic table
  // lookup; every other byte still lands inside the table.
  const std::uint8_t type = entry.FileType();
  const unsigned kind = type & 0x07;
  const char* typeText = kind < 5 ? FileTypeNames[kind] : UnknownTypeName;
  const char* mark = (type & 0x40) ? LockMarks[0] : (type & 0x80) ? LockMarks[1] : UnclosedMark;

  std::string size = std::to_string(entry.Blocks());
  PadLeft(size, 3);
  std::string name(entry.Name());
  PadLeft(name, 16);

  std::string line;
  line.reserve(size.size() + 26);
  line += size;
  line += "  \"";
  line += name;
  line += "\"  ";
  line += typeText;
  line += mark;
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
  std::string name(path.substr(path.find_last_of('\\') + 1));  // npos + 1 == 0: the whole path
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot, 4);
  name += ".d64";
  const long n = 15 - static_cast<long>(name.size() / 2);
  if (n > 0) name.insert(0, static_cast<std::size_t>(n), ' ');
  return name;
}
