#include "tools/JsonLine.h"

#include <charconv>

namespace {
constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence starting at text[at] (surrogates
// excluded), or 0 when the byte starts none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char b = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return length;
}

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendField(std::string& out, const char* name) {
  out += '"';
  out += name;
  out += "\":";
}

// A text of image bytes in the form, as a JSON string; raw bytes are never
// written (they are no UTF-8), code page 1250 stands in for them.
void AppendImageString(std::string& out, std::string_view bytes, TextForm form, std::string& scratch) {
  scratch.clear();
  AppendImageText(scratch, bytes, form == TextForm::Raw ? TextForm::Utf8 : form);
  AppendJsonString(out, scratch);
}
}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b >= 0x80) {
      const std::size_t n = SequenceLength(text, at);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD
        ++at;
      } else {
        out.append(text.substr(at, n));
        at += n;
      }
      continue;
    }
    ++at;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
        } else {
          out += static_cast<char>(b);
        }
    }
  }
  out += '"';
}

void AppendImageJson(std::string& out, std::string_view path, const ImageRecord& record, TextForm form) {
  static std::string scratch;  // one buffer for every text: the lister has one thread
  out += '{';
  AppendField(out, "path");
  AppendJsonString(out, path);
  out += ',';
  AppendField(out, "disk_name");
  if (record.headerRead) AppendImageString(out, {record.diskName, sizeof record.diskName}, form, scratch); else out += "null";
  out += ',';
  AppendField(out, "disk_id");
  if (record.headerRead) AppendImageString(out, {record.diskId, sizeof record.diskId}, form, scratch); else out += "null";
  out += ',';
  AppendField(out, "caption");
  if (record.headerRead) {
    scratch.clear();
    AppendCaptionText(scratch, record.caption, form == TextForm::Raw ? TextForm::Utf8 : form);
    AppendJsonString(out, scratch);
  } else {
    out += "null";
  }
  out += ',';
  AppendField(out, "entries");
  out += '[';
  for (std::size_t i = 0; i < record.entries.size(); ++i) {
    const DirEntry& e = record.entries[i];
    const std::uint8_t type = e.FileType();
    const unsigned kind = type & 0x07;
    if (i) out += ',';
    out += '{';
    AppendField(out, "blocks");
    AppendNumber(out, e.Blocks());
    out += ',';
    AppendField(out, "name");
    AppendImageString(out, e.Name(), form, scratch);
    out += ',';
    AppendField(out, "type");
    out += '"';
    out += kind < 5 ? FileTypeNames[kind] : UnknownTypeName;
    out += "\",";
    AppendField(out, "locked");
    out += (type & 0x40) ? "true," : "false,";
    AppendField(out, "closed");
    out += (type & 0x80) ? "true," : "false,";
    AppendField(out, "type_byte");
    AppendNumber(out, type);
    out += ',';
    AppendField(out, "name_hex");
    out += '"';
    for (unsigned char b : e.Name()) {
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
    out += "\"}";
  }
  out += "],";
  AppendField(out, "error");
  if (record.failed) AppendJsonString(out, record.error); else out += "null";
  out += "}\n";
}
