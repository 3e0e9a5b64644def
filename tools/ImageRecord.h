// What the reader showed of one image, as the lister writes it, and how
// image bytes become text there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/C64Text.h"
#include "image/DirText.h"
#include "image/Disk.h"
#include "image/ViewerSurface.h"

// How image bytes are written: as they are, as code page 1250 in UTF-8 (the
// viewer's font, --utf8), as the C64 shows them in the viewer's lines
// (--petscii, UTF-8 too), or the C64's own listing of the disk (--c64,
// UTF-8; its image texts are those of --petscii). The last two take a
// character set of the C64 (--lower for its lower/upper-case one).
enum class TextForm { Raw, Utf8, Petscii, C64 };

// Appends image bytes in the form.
void AppendImageText(std::string& out, std::string_view bytes, TextForm form, CharSet set = CharSet::UpperGraphics);
// Appends the caption line or an entry line in the form. The frame the
// viewer puts around the names is ASCII and stays as it is; the disk name,
// the ID and the file name inside it take the form.
void AppendCaptionText(std::string& out, std::string_view caption, TextForm form, CharSet set = CharSet::UpperGraphics);
void AppendEntryLineText(std::string& out, std::string_view line, TextForm form, CharSet set = CharSet::UpperGraphics);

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
// they arrive, in the form, one per line (in the C64 form, the C64's
// listing once the disk is shown). The header, the free blocks and
// the entries come from the disk the reader shows at the end.
class ListingSurface : public ViewerSurface {
 public:
  ListingSurface(ImageRecord& record, std::string* text, TextForm form, bool keepEntries,
                 CharSet set = CharSet::UpperGraphics)
      : record_(record), text_(text), form_(form), set_(set), keepEntries_(keepEntries) {}
  void ClearLines() override;
  void AppendLine(const std::string& line) override;
  void SetCaption(const std::string& text) override;
  void SetLabel(const std::string&) override {}
  void ShowDisk(const Disk& disk) override;

 private:
  ImageRecord& record_;
  std::string* text_;
  TextForm form_;
  CharSet set_;
  bool keepEntries_;
};
