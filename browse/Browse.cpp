#include "browse/Browse.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "archive/Archive.h"
#include "archive/MemberSource.h"
#include "browse/FolderSearch.h"
#include "browse/StartListing.h"
#include "image/Formats.h"
#include "image/ImageFile.h"
#include "image/ShowImage.h"
#include "rtl/Ascii.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"

std::unique_ptr<ImageNameList> ImageNames;
ImageIndex CurrentIndex = 0;
std::string CurrentName;

namespace {
// Set by F5 when the image on screen is no longer listed: the position then
// stands between two names, just before the one at CurrentIndex, where the
// name of that image (goneName) would be listed.
bool betweenNames = false;
std::string goneName;

// The start's listing while it has not been put in place. Should the
// program end first, the job is left to the end of the process, which ends
// its thread: waiting for a listing no one will see could hold the exit up
// (in a slow network folder, say).
struct PendingListing {
  std::unique_ptr<StartListing> job;
  ~PendingListing() { static_cast<void>(job.release()); }
} startListing;

ImageNameList::KeyFunction KeyOf(ListingPlatform& listing) {
  return [&listing](const std::string& name) { return listing.SortKey(name); };
}

// The names, as every command reads them. Until the start's listing is put
// in place they are those of no folder: a command must finish that listing
// first (FinishStartListing), and one that does not fails here.
ImageNameList& Names() {
  if (startListing.job) throw std::logic_error("The image names were read before the start's listing was in place");
  if (!ImageNames) ImageNames = std::make_unique<ImageNameList>();
  return *ImageNames;
}

ImageNameList ListFolder(ListingPlatform& listing, const std::string& pattern) {
  ImageNameList names;
  names.AddListing(ListWithKeys(listing, "", pattern));
  return names;
}

void RefillImageNames(BrowsePlatform& platform, const std::string& pattern) {
  Names().Clear();
  FillImageNames(platform.Listing(), pattern);
}

void LookUpCurrentName(BrowsePlatform& platform) {
  betweenNames = false;
  const std::ptrdiff_t position = Names().Find(CurrentName, KeyOf(platform.Listing()));
  CurrentIndex = position < 0 ? NotListed : static_cast<ImageIndex>(position);
}

// The archive whose image member is shown. It is kept while its members
// are stepped through, so that its directory is read once however many
// members it has; showing any other name lets it go.
struct ShownArchive {
  std::string path;  // as it was opened: a name of the folder, or a full path
  std::shared_ptr<archive::Archive> archive;
  PathSource* file = nullptr;       // the archive's, which `archive` keeps
  std::vector<std::size_t> images;  // its image members (their places in Members()), in name order
  std::size_t at = 0;               // the one shown
};
std::optional<ShownArchive> shownArchive;

// The platform's surface, told the image as the member of an archive that
// it is, with the member's label.
class MemberSurface final : public ViewerSurface {
 public:
  MemberSurface(ViewerSurface& to, const std::string& archivePath, const std::string& member,
                std::shared_ptr<ImageSource> bytes, std::string label)
      : to_(to), archivePath_(archivePath), member_(member), bytes_(std::move(bytes)), label_(std::move(label)) {}
  void ClearLines() override { to_.ClearLines(); }
  void AppendLine(const std::string& line) override { to_.AppendLine(line); }
  void SetCaption(const std::string& text) override { to_.SetCaption(text); }
  void SetLabel(const std::string&) override { to_.SetLabel(label_); }
  void ShowingImage(const std::string&) override { to_.ShowingMember(archivePath_, member_, bytes_); }
  void ShowDisk(const Disk& disk) override { to_.ShowDisk(disk); }

 private:
  ViewerSurface& to_;
  const std::string& archivePath_;
  const std::string& member_;
  std::shared_ptr<ImageSource> bytes_;
  std::string label_;
};

// The archive's file is open while a command reads it, closed after.
class HeldFile {
 public:
  explicit HeldFile(PathSource& file) : file_(file) { file_.Hold(); }
  ~HeldFile() { file_.Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  PathSource& file_;
};

// Shows the member of the shown archive that its position names. Its
// faults, and those of the image it holds, name the archive and the member.
void ShowMember(BrowsePlatform& platform) {
  const ShownArchive& shown = *shownArchive;
  const archive::Member& member = shown.archive->Members()[shown.images[shown.at]];
  try {
    const HeldFile held(*shown.file);
    const auto bytes = std::make_shared<archive::MemberSource>(shown.archive, member);
    ImageFile image(*bytes, member.name);
    MemberSurface surface(platform.Surface(), shown.path, member.name, bytes,
                          MakeMemberDisplayName(shown.archive->Name(), member.name, image.LabelExtension()));
    ShowImage(surface, image, shown.path, shown.path);
  } catch (const archive::ArchiveError& e) {
    throw EInOutError(ioInvalidImage, e.what());
  } catch (const archive::MemberReadError&) {
    throw;
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode, archive::ArchiveError(shown.archive->Name(), member.name, e.what()).what());
  }
}

// Opens the archive at `path` and shows its first image member, or its last
// one when `last` is set (stepping back into it), or the one at `member` in
// their order (a search's find).
void ShowArchive(BrowsePlatform& platform, const std::string& path, bool last, std::size_t member) {
  ShownArchive shown;
  shown.path = path;
  // The archive read through its path: open while a command reads it, and
  // between the commands no file is held open.
  struct Opened {
    explicit Opened(const std::string& path) : file(path) {}
    PathSource file;
    std::unique_ptr<archive::Archive> archive;
  };
  auto opened = std::make_shared<Opened>(path);
  const HeldFile held(opened->file);  // through the first member's reads
  try {
    opened->archive = archive::OpenArchive(opened->file, archive::LastPathName(path));
  } catch (const archive::ArchiveError& e) {
    throw EInOutError(ioInvalidImage, e.what());
  }
  shown.archive = std::shared_ptr<archive::Archive>(opened, opened->archive.get());
  shown.file = &opened->file;
  shown.images = ImageMembersInNextOrder(*shown.archive, path, platform.Listing());
  if (shown.images.empty())
    throw EInOutError(ioInvalidImage, archive::ArchiveError(shown.archive->Name(), "", "holds no disk image").what());
  shown.at = member != NoMember ? std::min(member, shown.images.size() - 1) : last ? shown.images.size() - 1 : 0;
  shownArchive = std::move(shown);
  ShowMember(platform);
}

// Shows a name of the list (or one opened by its path): an image, or an
// archive's first image member (its last when `last` is set). The archive
// shown before is closed, whatever comes of it.
void ShowListed(BrowsePlatform& platform, const std::string& path, bool last = false,
                const std::string& labelFrom = {}, std::size_t member = NoMember) {
  shownArchive.reset();
  if (!path.empty() && archive::IsArchiveName(path)) {
    ShowArchive(platform, path, last, member);
    return;
  }
  ShowImage(platform.Surface(), path, labelFrom.empty() ? path : labelFrom);
}

}  // namespace

void FillImageNames(ListingPlatform& listing, const std::string& pattern) {
  Names().AddListing(ListWithKeys(listing, "", pattern));
}

void FormShow(BrowsePlatform& platform, const std::vector<std::string>& params) {
  startListing.job.reset();  // a start before this one: its listing is of no use now
  ImageNames = std::make_unique<ImageNameList>();
  CurrentIndex = 0;
  betweenNames = false;
  shownArchive.reset();

  // The start folder's list is seen only where nothing replaces it: when no
  // image is given (Open starts from it), or when the way into the image's
  // folder fails. Only then is it listed, so that a start lists one folder,
  // once, however large it is.
  if (params.size() < 2 || params[1].empty()) {
    FillImageNames(platform.Listing(), ListedPattern);
    BitBtn2Click(platform);
    return;
  }
  CommandLineImage image;
  try {
    image = EnterImageFolder(platform, params);
  } catch (...) {
    FillImageNames(platform.Listing(), ListedPattern);
    throw;
  }
  CurrentName = image.name;
  // The image's folder by its full path, so that the listing beside the
  // window goes on in it wherever the current directory moves meanwhile;
  // a folder whose path the system cannot tell is listed as the current one.
  std::string folder;
  try {
    folder = platform.CurrentDirectory();
  } catch (const EInOutError&) {
  }
  startListing.job = std::make_unique<StartListing>(platform.Listing(), std::move(folder), image.name);
  if (!startListing.job->Start()) FinishStartListing();  // listed already
  ShowListed(platform, image.path, false, image.label);
}

void FinishStartListing() {
  if (!startListing.job) return;
  const std::unique_ptr<StartListing> listing = std::move(startListing.job);
  CurrentIndex = NotListed;  // should the listing have failed
  const std::ptrdiff_t position = listing->PutInPlace(Names());
  CurrentIndex = position < 0 ? NotListed : static_cast<ImageIndex>(position);
}

void EndStartListing() { startListing.job.reset(); }

void CloseShownArchive() { shownArchive.reset(); }

namespace {
// What the Open command does with the chosen file's full path.
void OpenChosenImage(BrowsePlatform& platform, const std::string& chosen) {
  // Not every dialog leaves the current directory at the chosen file's
  // folder, so go there before listing it.
  const std::size_t last = chosen.rfind('\\');
  if (last != std::string::npos) platform.ChangeDirectory(FolderText(chosen.substr(0, last)));

  RefillImageNames(platform, ListedPattern);
  CurrentName = last == std::string::npos ? chosen : chosen.substr(last + 1);
  LookUpCurrentName(platform);
  ShowListed(platform, CurrentName);
}
}  // namespace

void BitBtn2Click(BrowsePlatform& platform) {
  FinishStartListing();  // the dialog moves the current directory
  CurrentName.clear();
  std::string chosen;
  if (!platform.ExecuteOpenDialog(chosen)) return;
  OpenChosenImage(platform, chosen);
}

void BitBtn1Click(BrowsePlatform& platform) {
  FinishStartListing();
  if (betweenNames) {  // the image on screen went away: on to the name after its place
    if (CurrentIndex < Names().Count()) {
      betweenNames = false;
      ShowListed(platform, Names().Name(CurrentIndex));
    } else {
      platform.ShowNotice(LastImageNotice);
    }
    return;
  }
  // Within an archive: on to its next image member.
  if (shownArchive && shownArchive->at + 1 < shownArchive->images.size()) {
    ++shownArchive->at;
    ShowMember(platform);
    return;
  }
  // Compared as signed values wide enough for every count and for NotListed,
  // so an empty list or an unlisted image gives the notice, never a wrap.
  const auto last = static_cast<std::int64_t>(Names().Count()) - 1;
  if (last > static_cast<std::int64_t>(CurrentIndex)) {
    ++CurrentIndex;
    ShowListed(platform, Names().Name(CurrentIndex));
  } else {
    platform.ShowNotice(LastImageNotice);
  }
}

void BitBtn3Click(BrowsePlatform& platform) {
  FinishStartListing();
  const std::size_t count = Names().Count();
  if (betweenNames) {  // the image on screen went away: back to the name before its place
    if (CurrentIndex > 0) {
      betweenNames = false;
      --CurrentIndex;
      ShowListed(platform, Names().Name(CurrentIndex), true);
    } else {
      platform.ShowNotice(FirstImageNotice);
    }
    return;
  }
  // Within an archive: back to its image member before.
  if (shownArchive && shownArchive->at > 0) {
    --shownArchive->at;
    ShowMember(platform);
    return;
  }
  if (CurrentIndex >= count) {
    // The shown image is not in the list (or the list is empty): step back
    // into the list from its end.
    if (count == 0) {
      platform.ShowNotice(FirstImageNotice);
      return;
    }
    CurrentIndex = static_cast<ImageIndex>(count - 1);
    ShowListed(platform, Names().Name(CurrentIndex), true);
  } else if (CurrentIndex > 0) {
    --CurrentIndex;
    ShowListed(platform, Names().Name(CurrentIndex), true);
  } else {
    platform.ShowNotice(FirstImageNotice);
  }
}

void OpenDroppedFile(BrowsePlatform& platform, const std::string& path) {
  FinishStartListing();
  if (!platform.IsFolder(path)) {
    // Only an image opens: anything else would be read as one, and its
    // folder would take the place of the shown image's.
    if (!IsListedName(path)) {
      platform.ShowNotice(NotAnImageNotice);
      return;
    }
    OpenChosenImage(platform, path);
    return;
  }
  // The folder is listed before anything changes: without an image in it,
  // the folder, the list and the position stay those of the shown image.
  const std::string before = platform.CurrentDirectory();
  platform.ChangeDirectory(FolderText(path));
  ImageNameList names = ListFolder(platform.Listing(), ListedPattern);
  std::size_t first = 0;
  while (first < names.Count() && platform.IsFolder(names.Name(first))) ++first;
  if (first == names.Count()) {
    platform.ChangeDirectory(before);
    throw EInOutError(ioFileNotFound);
  }
  Names() = std::move(names);
  CurrentName = Names().Name(first);
  CurrentIndex = static_cast<ImageIndex>(first);
  betweenNames = false;
  ShowListed(platform, CurrentName);
}

void RefreshImageNames(BrowsePlatform& platform) {
  FinishStartListing();
  // The image on screen is the one at the position, or the one that went
  // away at an earlier F5, or, when the position lies beyond the list, the
  // one opened by name. Before any image was shown (the first dialog
  // cancelled) there is none, and the position stays.
  const bool listed = betweenNames || CurrentIndex < Names().Count();
  const std::string shown = betweenNames ? goneName : CurrentIndex < Names().Count() ? Names().Name(CurrentIndex) : CurrentName;
  // Listed before the list is replaced: a folder that can no longer be
  // listed (removed, or on a drive that is gone) raises its error and
  // leaves the list and the position as they were.
  Names() = ListFolder(platform.Listing(), ListedPattern);
  if (shown.empty()) return;
  const std::ptrdiff_t position = Names().Find(shown, KeyOf(platform.Listing()));
  betweenNames = position < 0 && listed;
  if (betweenNames) {
    goneName = shown;
    shownArchive.reset();  // Next and Back go on from where it stood
    CurrentIndex = static_cast<ImageIndex>(Names().Place(shown, KeyOf(platform.Listing())));
  } else {
    CurrentIndex = position < 0 ? NotListed : static_cast<ImageIndex>(position);
  }
}

std::optional<FolderSearch::Request> SearchFromShown(BrowsePlatform& platform, SearchDirection direction,
                                                     bool imageShown) {
  FinishStartListing();
  FolderSearch::Request request;
  request.direction = direction;
  try {
    request.folder = platform.CurrentDirectory();
  } catch (const EInOutError&) {
    // Searched as the current directory's names.
  }
  const std::size_t count = Names().Count();
  request.names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) request.names.push_back(Names().Name(i));
  const bool listed = CurrentIndex < count;
  if (direction == SearchDirection::Forward) {
    if (!imageShown || betweenNames || !listed) {
      // From the first name, or from the one after the place of an image
      // that went away.
      request.index = imageShown && betweenNames ? CurrentIndex : 0;
    } else if (shownArchive && shownArchive->at + 1 < shownArchive->images.size()) {
      request.index = CurrentIndex;
      request.member = shownArchive->at + 1;
    } else {
      request.index = CurrentIndex + 1;
    }
    if (request.index >= count) return std::nullopt;
  } else {
    if (count == 0) return std::nullopt;
    if (!imageShown || (!betweenNames && !listed)) {
      request.index = count - 1;
    } else if (!betweenNames && shownArchive && shownArchive->at > 0) {
      request.index = CurrentIndex;
      request.member = shownArchive->at - 1;
    } else {
      if (CurrentIndex == 0) return std::nullopt;
      request.index = CurrentIndex - 1;
    }
  }
  return request;
}

void ShowFoundImage(BrowsePlatform& platform, const std::string& folder, const std::string& name,
                    std::size_t member) {
  FinishStartListing();
  std::string here;
  try {
    here = platform.CurrentDirectory();
  } catch (const EInOutError&) {
  }
  if (!folder.empty() && here != folder) {
    // Found in a folder left since: that folder becomes the one of Next and Back.
    platform.ChangeDirectory(FolderText(folder));
    RefillImageNames(platform, ListedPattern);
  }
  CurrentName = name;
  LookUpCurrentName(platform);
  ShowListed(platform, name, false, {}, member);
}
