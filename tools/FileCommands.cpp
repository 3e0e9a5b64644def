#include "tools/FileCommands.h"

#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "image/C64Listing.h"
#include "image/DiskFile.h"
#include "image/DisplayText.h"
#include "image/FileView.h"
#include "image/ImageFile.h"
#include "image/SaveName.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/FileIO.h"
#include "rtl/Folder.h"
#include "tools/ArchiveMembers.h"
#include "tools/FolderWalk.h"
#include "tools/OutFolder.h"
#include "tools/Output.h"
#include "tools/ViewEntry.h"

namespace {

// An entry past the last of a directory: "entry 12: the image has 3
// entries" (a sub-directory's: "entry GAMES/12: the sub-directory has ...").
std::string NoSuchEntry(const std::string& where, std::uint64_t n, std::size_t entries) {
  return "entry " + where + std::to_string(n) + ": the " + (where.empty() ? "image" : "sub-directory") + " has " +
         (entries == 0 ? std::string("no entries") : std::to_string(entries) + (entries == 1 ? " entry" : " entries"));
}

// The image's file name without its extension (the text after the last dot).
std::string ImageStem(const std::string& path) {
  std::string name = path.substr(OutNameAt(path));
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Opens the archive shown by `path`; null, with the fault handed to
// `fail`, when it cannot be.
template <class Fail>
std::unique_ptr<archive::Archive> OpenArchiveOf(const std::string& path, const std::string& openPath, ListedType kind,
                                                Fail&& fail) {
  try {
    return archive::OpenArchive(openPath, kind);
  } catch (const archive::ArchiveError& e) {
    fail(path, ErrorBoxText(e.Reason()));
  } catch (const std::exception& e) {
    fail(path, ErrorBoxText(e.what()));
  }
  return nullptr;
}

class Extractor : public FolderVisitor {
 public:
  explicit Extractor(Output& out) : out_(out) {}

  bool OpenRoot(const std::string& dir) {
    std::string error;
    if (root_.Open(dir, error)) return true;
    Fail(dir, error);
    return false;
  }

  // Extracts the image shown as `path`, opened by `openPath` (the walk may
  // have entered its folder); the output folder does not depend on where
  // the walk stands.
  bool Image(const std::string& path, const std::string& openPath, ListedType kind) override {
    if (IsArchivePath(path)) {
      Archive(path, openPath, kind);
      return true;
    }
    try {
      ImageFile image(openPath, kind);
      std::string cut;
      const bool whole = ReadEntries(image, nullptr, disk_, cut);
      if (!disk_.entries.empty()) Extract(path, image, root_, folders_, ImageStem(path));
      if (!whole) Fail(path, cut);
    } catch (const std::exception& e) {
      Fail(path, ErrorBoxText(e.what()));
    }
    return true;
  }

  // Every image member of the archive shown by `path` (or only `only`),
  // into DIR/<archive stem>/<member stem>/.
  void Archive(const std::string& path, const std::string& openPath, ListedType kind,
               const std::string* only = nullptr) {
    std::unique_ptr<archive::Archive> a =
        OpenArchiveOf(path, openPath, kind, [this](const std::string& p, const std::string& m) { Fail(p, m); });
    if (!a) return;
    std::vector<const archive::Member*> members;
    if (only) {
      const archive::Member* m = FindMember(*a, *only);
      const std::string shown = path + "/" + *only;
      if (!m) return Fail(shown, "no such member in the archive");
      if (!IsMemberImage(*m) && !IsNestedArchive(*m)) return Fail(shown, "not a disk image");
      members.push_back(m);
    } else {
      ImageMembers(*a, members);
    }
    OutFolder archiveFolder;
    bool opened = false;
    std::set<std::string> memberFolders;
    for (const archive::Member* m : members) {
      const std::string shown = MemberPath(path, *m);
      if (IsNestedArchive(*m)) {
        Fail(shown, "an archive inside an archive, not opened");
        continue;
      }
      try {
        MemberSource bytes(*a, *m, archive::MaxImageBytes);
        ImageFile image(bytes, m->name);
        std::string cut;
        const bool whole = ReadEntries(image, nullptr, disk_, cut);
        if (!disk_.entries.empty()) {
          if (!opened) {
            // The archive's folder, made once its first member has files.
            std::string error;
            const std::string name = Unused(folders_, WindowsSafeName(ImageStem(path)), true);
            if (!archiveFolder.OpenSub(root_, name, error)) return Fail(JoinOutPath(root_.Path(), name), error);
            opened = true;
          }
          Extract(shown, image, archiveFolder, memberFolders, ImageStem(archive::LastPathName(m->name)));
        }
        if (!whole) Fail(shown, cut);
      } catch (const archive::ArchiveError& e) {
        Fail(shown, ErrorBoxText(e.Reason()));
      } catch (const std::exception& e) {
        Fail(shown, ErrorBoxText(e.what()));
      }
    }
  }

  void FolderFailed(const std::string& path, const std::string& message) override { Fail(path, message); }

  int Status() const { return status_; }

 private:
  void Fail(const std::string& path, const std::string& message) {
    status_ = kSomethingFailed;
    out_.Failure(path, message);
  }

  // A name not used yet among `used` (compared as Windows compares names,
  // letter case aside), numbered " (2)", " (3)", ... if need be.
  static std::string Unused(std::set<std::string>& used, const std::string& name, bool folder) {
    std::string candidate = name;
    for (unsigned n = 2; !used.insert(NameKey(candidate)).second; ++n)
      candidate = folder ? name + " (" + std::to_string(n) + ")" : NumberedName(name, n);
    return candidate;
  }

  // The files of the image shown by `path` into the folder `stem` (made
  // safe, numbered if used already among `used`) of `parent`.
  void Extract(const std::string& path, ImageFile& image, const OutFolder& parent, std::set<std::string>& used,
               const std::string& stem) {
    OutFolder folder;
    std::string error;
    const std::string folderName = Unused(used, WindowsSafeName(stem), true);
    if (!folder.OpenSub(parent, folderName, error)) {
      Fail(JoinOutPath(parent.Path(), folderName), error);
      return;
    }
    ExtractDisk(path, image, disk_, folder, 0);
  }

  // Writes the files of `disk` (the image's, or a partition's) into
  // `folder`; a sub-directory's into a folder named after it, its own
  // sub-directories the same way, as deep as the 1581 nests them.
  void ExtractDisk(const std::string& path, ImageFile& image, const Disk& disk, OutFolder& folder, unsigned depth) {
    std::string error;
    std::set<std::string> names;
    for (const DiskEntry& entry : disk.entries) {
      if (depth < kMostDepth && IsSubdirectory(disk, entry)) {
        Disk partition;
        std::string cut;
        bool whole = false;
        try {
          whole = ReadEntries(image, &entry, partition, cut);
        } catch (const std::exception& e) {
          cut = ErrorBoxText(e.what());
        }
        // A partition of a sub-directory's size that was never formatted
        // as one (no header of its own) is its sectors, as any other.
        if (partition.headerRead) {
          const std::string name = Unused(names, SuggestedFolderName(entry), true);
          OutFolder sub;
          if (!sub.OpenSub(folder, name, error)) {
            Fail(JoinOutPath(folder.Path(), name), error);
            continue;
          }
          ExtractDisk(path, image, partition, sub, depth + 1);
          if (!whole) Fail(JoinOutPath(folder.Path(), name), cut);
          continue;
        }
      }
      image.ReadFile(entry, file_);
      const std::string name = Unused(names, SuggestedFileName(entry), false);
      const std::string target = JoinOutPath(folder.Path(), name);
      switch (folder.WriteNew(name, file_.bytes.data(), file_.bytes.size(), error)) {
        case OutFolder::Made::Exists: Fail(target, "exists already, not overwritten"); continue;
        case OutFolder::Made::Failed: Fail(target, error); continue;
        case OutFolder::Made::Written: break;
      }
      if (!file_.Whole()) Fail(target, "written as far as it could be read: " + file_.Reason());
    }
  }

  // Partitions inside partitions, each at least 120 sectors of a 3 200:
  // no disk holds more than this many levels.
  static constexpr unsigned kMostDepth = 26;

  Output& out_;
  OutFolder root_;
  std::set<std::string> folders_;  // the image and archive folders made in DIR in this run
  Disk disk_;  // the image's, its buffers kept from image to image
  FileBytes file_;
  int status_ = kListed;
};

}  // namespace

namespace {
// Prints the view of entry options.view (inside the partitions of
// options.viewIn) of `image`, shown by `path`; returns the exit status.
// A fault of the image raises.
int View(const ListerOptions& options, Output& out, ImageFile& image, const std::string& path) {
  int status = kListed;
  ViewedDirectory dir;
  std::string error;
  if (!ReadViewedDirectory(image, options.viewIn, dir, error)) {
    out.Error(PathText(path) + ": " + error + "\n");
    return kSomethingFailed;
  }
  const std::string& where = dir.where;
  const std::vector<DiskEntry>& entries = dir.disk.entries;
  if (options.view > entries.size()) {
    out.Error(PathText(path) + ": " + (dir.whole ? NoSuchEntry(where, options.view, entries.size()) : dir.cut) + "\n");
    return kSomethingFailed;
  }
  const DiskEntry& entry = entries[options.view - 1];
  // A sub-directory's view is its listing, as the 1581 lists it once it
  // has been entered; one never formatted (no header of its own) is
  // viewed as its sectors.
  Disk partition;
  std::string partCut;
  bool partWhole = false;
  if (IsSubdirectory(dir.disk, entry)) {
    try {
      partWhole = ReadEntries(image, &entry, partition, partCut);
    } catch (const EInOutError&) {
    }
  }
  if (partition.headerRead) {
    out.Text(FileViewText(C64Listing(partition, options.set)));
    if (!partWhole) {
      out.Error(PathText(path) + ": entry " + where + std::to_string(options.view) + ": " + partCut + "\n");
      status = kSomethingFailed;
    }
  } else {
    FileBytes file;
    image.ReadFile(entry, file);
    out.Text(FileViewText(FileViewLines(entry, file, options.ascii ? Reading::Ascii : ReadingOf(options.set))));
    if (!file.Whole()) {
      out.Error(PathText(path) + ": entry " + where + std::to_string(options.view) + ": " + file.Reason() + "\n");
      status = kSomethingFailed;
    }
  }
  return status;
}

// The view of a member: the one named, or the only image of an archive
// named alone (a gzip's).
int ViewMember(const ListerOptions& options, Output& out, const std::string& archivePath, const std::string* name) {
  int status = kListed;
  const auto fail = [&](const std::string& p, const std::string& m) {
    out.Failure(p, m);
    status = kSomethingFailed;
  };
  std::unique_ptr<archive::Archive> a = OpenArchiveOf(archivePath, archivePath, ListedType::Unknown, fail);
  if (!a) return status;
  const archive::Member* m = nullptr;
  if (name) {
    m = FindMember(*a, *name);
    const std::string shown = archivePath + "/" + *name;
    if (!m) fail(shown, "no such member in the archive");
    else if (IsNestedArchive(*m)) fail(shown, "an archive inside an archive, not opened");
    else if (!IsMemberImage(*m)) fail(shown, "not a disk image");
    if (status != kListed) return status;
  } else {
    std::vector<const archive::Member*> members;
    ImageMembers(*a, members);
    if (members.size() != 1 || IsNestedArchive(*members.front())) {
      fail(archivePath, members.empty() ? "holds no disk image"
                                        : "holds more than one image: name one as ARCHIVE/MEMBER");
      return status;
    }
    m = members.front();
  }
  const std::string shown = MemberPath(archivePath, *m);
  try {
    MemberSource bytes(*a, *m, archive::MaxImageBytes);
    ImageFile image(bytes, m->name);
    return View(options, out, image, shown);
  } catch (const archive::ArchiveError& e) {
    fail(shown, ErrorBoxText(e.Reason()));
  } catch (const std::exception& e) {
    fail(shown, ErrorBoxText(e.what()));
  }
  return status;
}
}  // namespace

int RunView(const ListerOptions& options) {
  Output out;
  const std::string& path = options.paths.front();
  int status = kListed;
  std::string archivePath, member;
  if (SplitMemberPath(path, archivePath, member)) {
    status = ViewMember(options, out, archivePath, &member);
  } else if (IsArchivePath(path)) {
    status = ViewMember(options, out, path, nullptr);
  } else {
    try {
      ImageFile image(path);
      status = View(options, out, image, path);
    } catch (const std::exception& e) {
      out.Error(PathText(path) + ": " + ErrorBoxText(e.what()) + "\n");
      status = kSomethingFailed;
    }
  }
  if (!out.Finish()) {
    out.Error("sektorskop-list: cannot write the view\n");
    return kSomethingFailed;
  }
  return status;
}

int RunExtract(const ListerOptions& options) {
  Output out;
  Extractor extractor(out);
  if (extractor.OpenRoot(options.extractTo)) {
    for (const std::string& path : options.paths) {
      std::string archivePath, member;
      if (IsFolder(path))
        WalkFolder(path, options.recursive, extractor);
      else if (SplitMemberPath(path, archivePath, member))
        extractor.Archive(archivePath, archivePath, ListedType::Unknown, &member);
      else
        extractor.Image(path, path, ListedType::Unknown);
    }
  }
  out.Finish();
  return extractor.Status();
}
