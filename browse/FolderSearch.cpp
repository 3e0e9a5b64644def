#include "browse/FolderSearch.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "archive/MemberSource.h"
#include "browse/StartListing.h"
#include "image/DirText.h"
#include "image/Formats.h"
#include "rtl/Ascii.h"
#include "rtl/Folder.h"

namespace {
// A zip's members are stepped through where their names are images'; a
// gzip (.gz, .d6z, .d7z, .d8z) holds one image, whatever name it gives it.
bool IsZipName(std::string_view name) {
  if (name.size() < 4) return false;
  return AsciiLowered(std::string(name.substr(name.size() - 4))) == ".zip";
}
}  // namespace

std::vector<std::size_t> ImageMembersInNextOrder(const archive::Archive& archive, const std::string& archiveName,
                                                 ListingPlatform& listing) {
  const bool one = !IsZipName(archiveName);
  struct Keyed {
    std::string key;
    std::size_t index;
  };
  std::vector<Keyed> keyed;
  for (const archive::Member& m : archive.Members())
    if (!m.folder && (one || IsImageName(m.name))) keyed.push_back({listing.SortKey(m.name), m.index});
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
  std::vector<std::size_t> images;
  images.reserve(keyed.size());
  for (const Keyed& k : keyed) images.push_back(k.index);
  return images;
}

FolderSearch::FolderSearch(ListingPlatform& listing, Request request, std::function<void()> told)
    : listing_(listing), request_(std::move(request)), told_(std::move(told)) {
  const std::size_t count = request_.names.size();
  if (request_.direction == SearchDirection::Forward)
    total_ = request_.index < count ? count - request_.index : 0;
  else
    total_ = count == 0 ? 0 : std::min(request_.index, count - 1) + 1;
}

FolderSearch::~FolderSearch() {
  stop_ = true;
  Wait();
}

void FolderSearch::Wait() {
  if (!waitForThread_) return;
  const std::function<void()> wait = std::move(waitForThread_);
  waitForThread_ = nullptr;
  wait();
}

bool FolderSearch::Start() {
  waitForThread_ = listing_.RunBeside([this] { Run(); });
  if (waitForThread_) return true;
  Run();
  return false;
}

std::vector<FoundImage> FolderSearch::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_ = false;
  return std::move(found_);
}

FolderSearch::Word FolderSearch::Told() {
  Word word;
  // Asked before the take: a search seen ended has found all it finds.
  const bool ended = Ended();
  word.found = Take();
  word.over = ended || (!request_.all && !word.found.empty());
  return word;
}

// The thread's work: all it writes is this job's own. Nothing it meets
// ends it but the stop: an image that cannot be read is searched as far as
// it was read, and an archive that cannot be opened is passed by.
void FolderSearch::Run() {
  const bool forward = request_.direction == SearchDirection::Forward;
  const std::size_t count = request_.names.size();
  std::size_t index = forward ? request_.index : std::min(request_.index, count - 1);
  ImageSearch image;
  SearchEnd end = SearchEnd::Finished;
  try {
    for (std::size_t done = 0; done < total_; ++done) {
      if (stop_.load(std::memory_order_relaxed)) {
        end = SearchEnd::Stopped;
        break;
      }
      const bool took = SearchName(index, done == 0 ? request_.member : NoMember, image);
      searched_.store(done + 1, std::memory_order_relaxed);
      if (took) {
        end = SearchEnd::Taken;
        break;
      }
      if (stop_.load(std::memory_order_relaxed)) {  // stopped inside an archive
        end = SearchEnd::Stopped;
        break;
      }
      index = forward ? index + 1 : index - 1;
    }
  } catch (...) {
    // Out of memory: the search ends as far as it got.
    end = SearchEnd::Stopped;
  }
  end_ = end;
  ended_.store(true, std::memory_order_release);
  told_();
}

// Searches one name of the folder; true when the search ends with it (the
// first image found, where only the first is wanted).
bool FolderSearch::SearchName(std::size_t index, std::size_t fromMember, ImageSearch& image) {
  const std::string& name = request_.names[index];
  const std::string path = request_.folder.empty() ? name : JoinFolderPath(request_.folder, name);
  if (!archive::IsArchiveName(name)) {
    image.Run(path, request_.query);
    return image.found && Found(name, NoMember, name, image);
  }
  std::shared_ptr<archive::Archive> opened;
  std::vector<std::size_t> members;
  try {
    opened = archive::OpenArchive(path);
    members = ImageMembersInNextOrder(*opened, name, listing_);
  } catch (const std::exception&) {
    return false;  // shown, Next names its fault
  }
  if (members.empty()) return false;
  const bool forward = request_.direction == SearchDirection::Forward;
  std::size_t at = fromMember == NoMember ? (forward ? 0 : members.size() - 1) : std::min(fromMember, members.size() - 1);
  const std::size_t left = forward ? members.size() - at : at + 1;
  for (std::size_t k = 0; k < left; ++k, forward ? ++at : --at) {
    if (k > 0 && stop_.load(std::memory_order_relaxed)) return false;
    const archive::Member& member = opened->Members()[members[at]];
    try {
      archive::MemberSource bytes(opened, member);
      image.Run(bytes, member.name, request_.query);
    } catch (const std::exception&) {
      continue;  // a damaged member: Next shows its fault
    }
    if (image.found && Found(name, at, name + ": " + member.name, image)) return true;
  }
  return false;
}

bool FolderSearch::Found(const std::string& name, std::size_t member, const std::string& label,
                         const ImageSearch& image) {
  FoundImage found;
  found.name = name;
  found.member = member;
  found.label = label;
  found.entries = image.entries;
  for (std::uint32_t entry : image.entries) {
    std::string line;
    FormatEntryLine(image.disk.entries[entry], line);
    found.lines.push_back(std::move(line));
  }
  bool tell = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    found_.push_back(std::move(found));
    tell = !waiting_;
    waiting_ = true;
  }
  if (tell) told_();
  return !request_.all;
}
