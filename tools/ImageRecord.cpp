#include "tools/ImageRecord.h"

#include <exception>

#include "image/C64Listing.h"
#include "image/DisplayText.h"
#include "image/Petscii.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"

void AppendImageText(std::string& out, std::string_view bytes, TextForm form, CharSet set) {
  switch (form) {
    case TextForm::Raw: out.append(bytes); break;
    case TextForm::Utf8: AppendCp1250AsUtf8(out, bytes); break;
    case TextForm::Petscii:
    case TextForm::C64: AppendPetsciiAsUtf8(out, bytes, set); break;
  }
}

void ReadImageRecord(const std::string& openPath, ListedType kind, ImageRecord& record) {
  record.failed = false;
  record.error.clear();
  record.disk.chain.clear();  // nothing read yet, should the open fail
  record.disk.entries.clear();
  try {
    InFile file(openPath, kind);
    ReadDisk(file, record.disk);
  } catch (const std::exception& e) {
    record.failed = true;
    record.error = ErrorBoxText(e.what());
  }
}

namespace {
void AppendEntryLine(std::string& out, const DirEntry& entry, TextForm form, CharSet set) {
  char line[EntryLineMax];
  const std::size_t n = FormatEntryLine(entry, line);
  const std::string_view text(line, n);
  if (form != TextForm::Petscii) {
    AppendImageText(out, text, form);
  } else {
    // Only the name is image bytes: the size, the quotes and the type are
    // the viewer's own ASCII.
    const std::size_t name = n - EntryLineNameEnd - 16;
    out.append(text.substr(0, name));
    AppendImageText(out, text.substr(name, 16), form, set);
    out.append(text.substr(name + 16));
  }
  out += '\n';
}
}  // namespace

void AppendImageLines(std::string& out, const ImageRecord& record, TextForm form, CharSet set) {
  if (!record.HeaderRead()) return;
  const Disk& disk = record.disk;
  if (form == TextForm::C64) {
    for (const C64Line& line : C64Listing(disk, set)) {
      AppendC64LineUtf8(out, line);
      out += '\n';
    }
    return;
  }
  // The caption, as CaptionText makes it: its frame of spaces and quotes is
  // the same in every form, PETSCII too.
  AppendImageText(out, " \"", form, set);
  AppendImageText(out, disk.header.Name(), form, set);
  AppendImageText(out, "\"  ", form, set);
  AppendImageText(out, disk.header.Id(), form, set);
  out += '\n';
  for (const DiskEntry& entry : disk.entries) AppendEntryLine(out, entry.bytes, form, set);
}
