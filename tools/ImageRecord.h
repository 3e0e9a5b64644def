// What the reader showed of one image, as the lister writes it, and how
// image bytes become text there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/DirText.h"
#include "image/Disk.h"
#include "image/ViewerSurface.h"

// How image bytes are written: as they are, as code page 1250 in UTF-8 (the
// viewer's font, --utf8), or as the C64 shows them (--petscii, UTF-8 too).
enum class TextForm { Raw, Utf8, Petscii };

// Appends image bytes in the form.
void AppendImageText(std::string& out, std::string_view bytes, TextForm form);
// Appends the caption line or an entry line in the form. The frame the
// viewer puts around the names is ASCII and stays as it is; the disk name,
// the ID and the file name inside it take the form.
void AppendCaptionText(std::string& out, std::string_view caption, TextForm form);
void AppendEntryLineText(std::string& out, std::string_view line, TextForm form);

struct ImageRecord {
  bool headerRead = false;          // the caption was set: the header is known
  DiskHeader header;
  unsigned blocksFree = 0;          // as the 1541 counts them
  std::string caption;              // the caption line's bytes
  std::vector<DiskEntry> entries;   // in the order they were listed
  bool failed = false;
  std::string error;              // the error box's text when failed

  // Empties the record for the next image, keeping its buffers.
  void Clear();
};

// The lister's ViewerSurface. It keeps what the reader shows in a record;
// given a text buffer, it also writes the caption and the lines to it as
// they arrive, in the form, one per line. The header, the free blocks and
// the entries come from the disk the reader shows at the end.
class ListingSurface : public ViewerSurface {
 public:
  ListingSurface(ImageRecord& record, std::string* text, TextForm form, bool keepEntries)
      : record_(record), text_(text), form_(form), keepEntries_(keepEntries) {}
  void ClearLines() override;
  void AppendLine(const std::string& line) override;
  void SetCaption(const std::string& text) override;
  void SetLabel(const std::string&) override {}
  void ShowDisk(const Disk& disk) override;

 private:
  ImageRecord& record_;
  std::string* text_;
  TextForm form_;
  bool keepEntries_;
};
