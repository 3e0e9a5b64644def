#include "tools/ImageRecord.h"

#include <algorithm>

#include "image/C64Listing.h"
#include "image/DisplayText.h"
#include "image/Petscii.h"
#include "image/ShowImage.h"

void AppendImageText(std::string& out, std::string_view bytes, TextForm form, CharSet set) {
  switch (form) {
    case TextForm::Raw: out.append(bytes); break;
    case TextForm::Utf8: AppendCp1250AsUtf8(out, bytes); break;
    case TextForm::Petscii:
    case TextForm::C64: AppendPetsciiAsUtf8(out, bytes, set); break;
  }
}

namespace {
// Appends `text` whose bytes [from, from + n) are image bytes (clipped to
// the text) and the rest the viewer's ASCII frame.
void AppendFramed(std::string& out, std::string_view text, std::size_t from, std::size_t n, TextForm form,
                  CharSet set) {
  from = std::min(from, text.size());
  n = std::min(n, text.size() - from);
  out.append(text.substr(0, from));
  AppendImageText(out, text.substr(from, n), form, set);
  out.append(text.substr(from + n));
}
}  // namespace

void AppendCaptionText(std::string& out, std::string_view caption, TextForm form, CharSet set) {
  // The frame, spaces and quotes, is the same in every form, PETSCII too.
  AppendImageText(out, caption, form, set);
}

void AppendEntryLineText(std::string& out, std::string_view line, TextForm form, CharSet set) {
  if (form != TextForm::Petscii && form != TextForm::C64) {
    AppendImageText(out, line, form);
    return;
  }
  // The line's layout (image/DirText.h): the size, two spaces and a quote,
  // the 16 name bytes, then a quote, two spaces, the type and the mark.
  constexpr std::size_t kName = 16, kAfterName = 7, kShortest = 3 + 3 + kName + kAfterName;
  if (line.size() < kShortest) {
    out.append(line);
    return;
  }
  AppendFramed(out, line, line.size() - kAfterName - kName, kName, form, set);
}

void ImageRecord::Clear() {
  headerRead = false;
  caption.clear();
  entries.clear();
  failed = false;
  error.clear();
}

void ListingSurface::ClearLines() { record_.entries.clear(); }

void ListingSurface::AppendLine(const std::string& line) {
  if (text_ && form_ != TextForm::C64) {
    AppendEntryLineText(*text_, line, form_, set_);
    *text_ += '\n';
  }
}

void ListingSurface::SetCaption(const std::string& text) {
  record_.headerRead = true;
  record_.caption = text;
  if (text_ && form_ != TextForm::C64) {
    AppendCaptionText(*text_, text, form_, set_);
    *text_ += '\n';
  }
}

void ListingSurface::ShowDisk(const Disk& disk) {
  record_.header = disk.header;
  record_.blocksFree = disk.BlocksFree();
  if (keepEntries_) record_.entries.assign(disk.entries.begin(), disk.entries.end());
  if (text_ && form_ == TextForm::C64) {
    for (const C64Line& line : C64Listing(disk, set_)) {
      AppendC64LineUtf8(*text_, line);
      *text_ += '\n';
    }
  }
}
