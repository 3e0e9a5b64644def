// --find and --disk: the listing narrowed to what a query finds.
#include <memory>
#include <string>
#include <vector>

#include "image/C64Listing.h"
#include "image/DirText.h"
#include "image/DisplayText.h"
#include "image/Petscii.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "tools/ArchiveMembers.h"
#include "tools/FolderWalk.h"
#include "tools/JsonLine.h"
#include "tools/Output.h"
#include "tools/SearchCommands.h"
#include "tools/SearchText.h"

void AppendSearchText(std::string& out, std::string_view bytes, TextForm form, CharSet set) {
  switch (form) {
    case TextForm::Raw: out.append(bytes); break;
    case TextForm::Utf8: AppendCp1250AsUtf8(out, bytes); break;
    case TextForm::Petscii:
    case TextForm::C64: AppendPetsciiAsUtf8(out, bytes, set); break;
  }
}

void AppendFoundEntryLine(std::string& out, const DirEntry& entry, TextForm form, CharSet set) {
  if (form == TextForm::C64) {
    AppendC64LineUtf8(out, C64EntryLine(entry, set));
  } else {
    char line[EntryLineMax];
    const std::size_t n = FormatEntryLine(entry, line);
    const std::string_view text(line, n);
    if (form == TextForm::Petscii) {
      // Only the name is image bytes: the size, the quotes and the type are
      // the viewer's own ASCII, as in the listing.
      const std::size_t name = n - EntryLineNameEnd - 16;
      out.append(text.substr(0, name));
      AppendSearchText(out, text.substr(name, 16), form, set);
      out.append(text.substr(name + 16));
    } else {
      AppendSearchText(out, text, form, set);
    }
  }
  out += '\n';
}

void AppendFoundCaptionLine(std::string& out, const DiskHeader& header, TextForm form, CharSet set) {
  if (form == TextForm::C64) {
    AppendC64LineUtf8(out, C64HeaderLine(header, set));
  } else {
    // The caption's frame of spaces and quotes is the same in every form.
    AppendSearchText(out, " \"", form, set);
    AppendSearchText(out, header.Name(), form, set);
    AppendSearchText(out, header.Id().empty() ? "\"" : "\"  ", form, set);
    AppendSearchText(out, header.Id(), form, set);
  }
  out += '\n';
}

namespace {

class Finder : public FolderVisitor {
 public:
  Finder(const ListerOptions& options, bool pathLines)
      : options_(options),
        form_(options.form ? *options.form : IsTerminal(stdout) ? TextForm::Utf8 : TextForm::Raw),
        pathLines_(pathLines && !options.json) {}

  // An image, or an archive's image members, as the listing walks them.
  bool Image(const std::string& path, const std::string& openPath, ListedType kind) override {
    if (IsArchivePath(path)) return Archive(path, openPath, kind);
    if (path.empty()) {
      Fail(path, ErrorBoxText(EInOutError(ioFileNotFound).what()));
      return true;
    }
    ReadImageRecord(openPath, kind, record_);
    return Searched(path);
  }
  bool Image(const std::string& path) { return Image(path, path, ListedType::Unknown); }

  // The member of an archive named by its path ("pack.zip/GAME.d64").
  bool NamedMember(const std::string& path, const std::string& archivePath, const std::string& name) {
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenWalkedArchive(archivePath, ListedType::Unknown, error);
    const archive::Member* m = a ? FindMember(*a, name) : nullptr;
    if (!a)
      Fail(archivePath, error);
    else if (!m)
      Fail(path, "no such member in the archive");
    else if (!IsMemberImage(*m) && !IsNestedArchive(*m))
      Fail(path, "not a disk image");
    else
      return Member(archivePath, *a, *m);
    return !out_.Failed();
  }

  void FolderFailed(const std::string& path, const std::string& message) override { Fail(path, message); }

 private:
  bool Archive(const std::string& path, const std::string& openPath, ListedType kind) {
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenWalkedArchive(openPath, kind, error);
    if (!a) {
      Fail(path, error);
      return !out_.Failed();
    }
    ImageMembers(*a, members_);
    for (const archive::Member* m : members_)
      if (!Member(path, *a, *m)) return false;
    return !out_.Failed();
  }

  bool Member(const std::string& archivePath, archive::Archive& a, const archive::Member& m) {
    const std::string path = MemberPath(archivePath, m);
    if (IsNestedArchive(m)) {
      Fail(path, "an archive inside an archive, not opened");
      return !out_.Failed();
    }
    ReadImageRecord(m.name, record_, [&] { return MemberSource(a, m, ListingPrefix(m.name)); });
    return Searched(path);
  }

  // What the query finds in the record read: its lines printed, its error told.
  bool Searched(const std::string& path) {
    if (options_.query.Match(record_.disk, entries_)) {
      found_ = true;
      Print(path);
    }
    if (record_.failed) Fail(path, record_.error);
    return !out_.Failed();
  }

 public:
  bool Stopped() const { return out_.Failed(); }

  int Finish() {
    if (!out_.Finish()) {
      out_.Error("sektorskop-list: cannot write the listing\n");
      return kSearchFailed;
    }
    return failed_ ? kSearchFailed : found_ ? kFound : kNothingFound;
  }

 private:
  void Print(const std::string& path) {
    text_.clear();
    const bool byFile = options_.query.byFile;
    if (options_.json) {
      // The image's object as the listing writes it, with only the matching
      // entries (a disk found by its name alone keeps them all), and their
      // numbers in the directory (from 1, as --view takes them).
      shown_.failed = record_.failed;
      shown_.error = record_.error;
      shown_.disk = record_.disk;
      if (byFile) {
        shown_.disk.entries.clear();
        for (std::uint32_t i : entries_) shown_.disk.entries.push_back(record_.disk.entries[i]);
      }
      AppendImageJson(text_, path, shown_, form_, options_.set);
      if (byFile) {
        // The object ends in "}\n": the numbers go in before it.
        text_.resize(text_.size() - 2);
        text_ += ",\"entry_numbers\":[";
        for (std::size_t k = 0; k < entries_.size(); ++k) {
          if (k) text_ += ',';
          text_ += std::to_string(entries_[k] + 1);
        }
        text_ += "]}\n";
      }
      out_.Text(text_);
      return;
    }
    if (pathLines_) {
      AppendSearchPathLine(text_, path);
      out_.Text(text_);
      text_.clear();
    }
    if (byFile) {
      for (std::uint32_t i : entries_) AppendFoundEntryLine(text_, record_.disk.entries[i], form_, options_.set);
    } else {
      AppendFoundCaptionLine(text_, record_.disk.header, form_, options_.set);
    }
    if (form_ == TextForm::Raw)
      out_.Bytes(text_);
    else
      out_.Text(text_);
  }

  void Fail(const std::string& path, const std::string& message) {
    failed_ = true;
    out_.Failure(path, message);
  }

  const ListerOptions& options_;
  TextForm form_;
  bool pathLines_;
  Output out_;
  ImageRecord record_, shown_;
  std::vector<std::uint32_t> entries_;
  std::vector<const archive::Member*> members_;
  std::string text_;
  bool found_ = false, failed_ = false;
};

}  // namespace

void AppendSearchPathLine(std::string& out, const std::string& path) {
  out += "==> ";
  AppendPathText(out, path);
  out += " <==\n";
}

int RunFind(const ListerOptions& options) {
  std::vector<bool> folders;
  Finder finder(options, NamesEachImage(options.paths, folders));
  for (std::size_t i = 0; i < options.paths.size() && !finder.Stopped(); ++i) {
    std::string archivePath, member;
    if (folders[i])
      WalkFolder(options.paths[i], options.recursive, finder);
    else if (SplitMemberPath(options.paths[i], archivePath, member))
      finder.NamedMember(options.paths[i], archivePath, member);
    else
      finder.Image(options.paths[i]);
  }
  return finder.Finish();
}
