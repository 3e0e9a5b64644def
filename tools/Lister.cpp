#include "tools/Lister.h"

#include <exception>
#include <memory>

#include "image/DisplayText.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "tools/ArchiveMembers.h"
#include "tools/FolderWalk.h"
#include "tools/JsonLine.h"
#include "tools/Output.h"

namespace {

// The line before each image's lines when there may be more than one:
// "==> PATH <==", the path as AppendPathText writes it.
void AppendPathLine(std::string& out, const std::string& path) {
  out += "==> ";
  AppendPathText(out, path);
  out += " <==\n";
}

class Lister : public FolderVisitor {
 public:
  Lister(const ListerOptions& options, bool pathLines)
      : form_(options.form ? *options.form : IsTerminal(stdout) ? TextForm::Utf8 : TextForm::Raw),
        pathLines_(pathLines && !options.json) {
    if (options.json)
      json_ = std::make_unique<ImageJson>(form_, options.set);
    else
      lines_ = std::make_unique<ImageLines>(form_, options.set);
  }

  // Lists one image, shown by `path` and opened by `openPath` (an archive:
  // its images); false once the listing cannot be written on.
  bool Image(const std::string& path, const std::string& openPath, ListedType kind) override {
    if (IsArchivePath(path)) return Archive(path, openPath, kind);
    PathLine(path);
    if (path.empty()) {
      // An empty name would be passed over in silence by the viewer; here it
      // is a file that cannot be found.
      ClearImageRecord(record_, path);
      FailImageRecord(record_, EInOutError(ioFileNotFound).what());
    } else {
      ReadImageRecord(openPath, kind, record_);
    }
    return Listed(path, nullptr, nullptr);
  }
  bool Image(const std::string& path) { return Image(path, path, ListedType::Unknown); }

  // The image members of the archive shown by `path`, in their name order
  // (other members are passed over as a folder's other files are).
  bool Archive(const std::string& path, const std::string& openPath, ListedType kind) {
    std::unique_ptr<archive::Archive> a = Open(path, openPath, kind);
    if (!a) return !out_.Failed();
    ImageMembers(*a, members_);
    for (const archive::Member* m : members_)
      if (!Member(path, *a, *m)) return false;
    return !out_.Failed();
  }

  // The member named `name` of the archive at `archivePath`, named by its
  // path on the command line: one that is no image is reported.
  bool NamedMember(const std::string& path, const std::string& archivePath, const std::string& name) {
    std::unique_ptr<archive::Archive> a = Open(archivePath, archivePath, ListedType::Unknown);
    if (!a) return !out_.Failed();
    const archive::Member* m = FindMember(*a, name);
    if (!m) {
      Fail(path, "no such member in the archive");
    } else if (!IsMemberImage(*m) && !IsNestedArchive(*m)) {
      Fail(path, "not a disk image");
    } else {
      return Member(archivePath, *a, *m);
    }
    return !out_.Failed();
  }

  void FolderFailed(const std::string& path, const std::string& message) override { Fail(path, message); }
  bool Stopped() const { return out_.Failed(); }

  int Finish() {
    if (!out_.Finish()) {
      out_.Error("sektorskop-list: cannot write the listing\n");
      return kSomethingFailed;
    }
    return status_;
  }

 private:
  std::unique_ptr<archive::Archive> Open(const std::string& path, const std::string& openPath, ListedType kind) {
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenWalkedArchive(openPath, kind, error);
    if (!a) Fail(path, error);
    return a;
  }

  bool Member(const std::string& archivePath, archive::Archive& a, const archive::Member& m) {
    const std::string path = MemberPath(archivePath, m);
    if (IsNestedArchive(m)) {
      // Not opened: an archive's members are images, not more archives.
      Fail(path, "an archive inside an archive, not opened");
      return !out_.Failed();
    }
    PathLine(path);
    ReadImageRecord(m.name, record_, [&] { return MemberSource(a, m, ListingPrefix(m.name)); });
    return Listed(path, &archivePath, &m.name);
  }

  void PathLine(const std::string& path) {
    if (!pathLines_) return;
    text_.clear();
    AppendPathLine(text_, path);
    out_.Text(text_);
  }

  // Writes the record's lines, and its error.
  bool Listed(const std::string& path, const std::string* archivePath, const std::string* member) {
    // Written in place where stdout takes the bytes as they are (a file, a
    // pipe, a terminal); a Windows console takes the text whole.
    const bool inPlace = form_ == TextForm::Raw || out_.InPlaceText();
    const std::size_t bound =
        json_ ? ImageJson::Bound(path, record_, archivePath, member) : lines_->Bound(record_);
    char* room = inPlace ? out_.Room(bound) : (text_.resize(bound), text_.data());
    char* end = json_ ? json_->Write(room, path, record_, archivePath, member) : lines_->Write(room, record_);
    if (inPlace) {
      out_.Commit(static_cast<std::size_t>(end - room));
    } else {
      text_.resize(static_cast<std::size_t>(end - room));
      out_.Text(text_);
    }
    if (record_.failed) Fail(path, record_.error);
    return !out_.Failed();
  }

  void Fail(const std::string& path, const std::string& message) {
    status_ = kSomethingFailed;
    out_.Failure(path, message);
  }

  TextForm form_;
  bool pathLines_;
  Output out_;
  std::unique_ptr<ImageLines> lines_;
  std::unique_ptr<ImageJson> json_;
  ImageRecord record_;
  std::string text_;
  std::vector<const archive::Member*> members_;
  int status_ = kListed;
};

}  // namespace

int RunListing(const ListerOptions& options) {
  std::vector<bool> folders;
  Lister lister(options, NamesEachImage(options.paths, folders));
  std::string archivePath, member;
  for (std::size_t i = 0; i < options.paths.size() && !lister.Stopped(); ++i) {
    const std::string& path = options.paths[i];
    if (folders[i])
      WalkFolder(path, options.recursive, lister);
    else if (SplitMemberPath(path, archivePath, member))
      lister.NamedMember(path, archivePath, member);
    else
      lister.Image(path);
  }
  return lister.Finish();
}
