// The lister's --json output: one JSON object per image per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/ImageRecord.h"

// Appends `text` as a JSON string: quoted, with quote, backslash, the
// control characters, DEL and the C1 and bidirectional controls escaped.
// Bytes that are no valid UTF-8 (a lone surrogate's WTF-8 form among them)
// become U+FFFD, so that the output is valid UTF-8 and valid JSON whatever
// the text.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the image's object and a newline:
//   {"path": ..., ["path_hex": ...,] "archive": ..., "member": ...,
//    "format": ..., "disk_name": ..., "disk_id": ...,
//    "caption": ..., "blocks_free": n,
//    "entries": [{"blocks": n, "name": ..., "type": ..., "locked": b,
//                 "closed": b, "track": n, "sector": n, "type_byte": n,
//                 "name_hex": ...}, ...],
//    "error": null or the error box's text}
// "path_hex", the path's bytes in hex, comes only with a path that is not
// valid UTF-8 (on Windows its WTF-8 form). "archive" (the archive's path)
// and "member" (the member's name in it) are null for a plain file. "format" is the format the image
// is read as ("d64", "d71", "d81", "d80", "d82", "g64", "t64", "p00" for
// every PC64 file, "prg"), by its name. "blocks_free" is the BAM's count
// as the disk's drive prints it under a listing (0 for a tape or a PC
// file); "track" and "sector" are the file's first sector (0 on a tape or
// a PC file). A tape's disk_name is its 24-byte name, and a tape's or a PC
// file's disk_id is empty. Disk name, ID, caption and free blocks are null when the
// header could not be read; the entries are those that arrived whole. Texts
// from the image are in the form (never raw: the output is UTF-8), the
// PETSCII ones in the set.
void AppendImageJson(std::string& out, std::string_view path, const ImageRecord& record, TextForm form,
                     CharSet set = CharSet::UpperGraphics, const std::string* archive = nullptr,
                     const std::string* member = nullptr);

struct JsonTable;

// The same objects written into room made beforehand, for one form and set:
// the lister's work for every image. The pieces of an entry's object that
// follow from its size, type and first sector are made once a process.
class ImageJson {
 public:
  ImageJson(TextForm form, CharSet set = CharSet::UpperGraphics);
  ~ImageJson();
  ImageJson(const ImageJson&) = delete;
  ImageJson& operator=(const ImageJson&) = delete;

  // The most bytes Write writes for the image.
  static std::size_t Bound(std::string_view path, const ImageRecord& record, const std::string* archive = nullptr,
                           const std::string* member = nullptr);
  // Writes the image's object and its newline at `out`, which has room for
  // Bound(path, record) bytes, and gives the end of what was written.
  char* Write(char* out, std::string_view path, const ImageRecord& record, const std::string* archive = nullptr,
              const std::string* member = nullptr);
  // The same, appended to `out`.
  void Append(std::string& out, std::string_view path, const ImageRecord& record,
              const std::string* archive = nullptr, const std::string* member = nullptr);

 private:
  const JsonTable* table_;
  std::uint8_t plainEnd_;
};
