#include "browse/Browse.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "image/ShowImage.h"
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

ImageNameList::KeyFunction KeyOf(BrowsePlatform& platform) {
  return [&platform](const std::string& name) { return platform.SortKey(name); };
}

ImageNameList& Names() {
  if (!ImageNames) ImageNames = std::make_unique<ImageNameList>();
  return *ImageNames;
}

void RefillImageNames(BrowsePlatform& platform, const std::string& pattern) {
  Names().Clear();
  FillImageNames(platform, pattern);
}

void LookUpCurrentName(BrowsePlatform& platform) {
  betweenNames = false;
  const std::ptrdiff_t position = Names().Find(CurrentName, KeyOf(platform));
  CurrentIndex = position < 0 ? NotListed : static_cast<ImageIndex>(position);
}

bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The folder part of a path, as a text to change to. A root keeps its
// backslash: a bare "C:" would select drive C's current directory rather
// than its root, and an empty text names no folder at all.
std::string FolderText(std::string folder) {
  if (folder.empty() || (folder.size() == 2 && StartsWithDrive(folder))) folder += '\\';
  return folder;
}

// Whether a path is taken from the current directory: it starts neither at
// a root (\x, \\server\share) nor with a drive (C:).
bool IsRelative(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
  return !StartsWithDrive(path);
}

std::string JoinPath(const std::string& folder, const std::string& rest) {
  if (folder.empty()) return rest;
  return folder.back() == '\\' || folder.back() == '/' ? folder + rest : folder + '\\' + rest;
}

bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= ' ';
}

// Whether a file name matches "*.d64", in any letter case.
bool IsImageName(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  if (name.size() < 4) return false;
  std::string extension(name.substr(name.size() - 4));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".d64";
}
}  // namespace

bool BrowsePlatform::ResolvePath(std::string& path) {
  if (IsRelative(path) && path.find('\\') != std::string::npos) path = JoinPath(CurrentDirectory(), path);
  return false;
}

std::vector<std::string> SplitCommandLine(std::string_view raw) {
  // The text ends at its first zero byte, as a C string would.
  if (const auto zero = raw.find('\0'); zero != std::string_view::npos) raw = raw.substr(0, zero);
  std::vector<std::string> params;
  std::size_t i = 0;
  for (;;) {
    // Separators, and empty quote pairs, between parameters give nothing.
    for (;;) {
      while (i < raw.size() && IsSeparator(raw[i])) ++i;
      if (i + 1 < raw.size() && raw[i] == '"' && raw[i + 1] == '"')
        i += 2;
      else
        break;
    }
    if (i >= raw.size()) break;
    std::string param;
    while (i < raw.size() && !IsSeparator(raw[i])) {
      if (raw[i] == '"') {
        ++i;
        while (i < raw.size() && raw[i] != '"') param += raw[i++];
        if (i < raw.size()) ++i;  // the closing quote
      } else {
        param += raw[i++];
      }
    }
    params.push_back(std::move(param));
  }
  return params;
}

namespace {
// The keys of a folder's names, made batch by batch as the folder is listed.
// The first batch waits here; from the second one on, the keys are made on a
// thread of their own (where the platform has one) while the listing goes
// on, the batches passing to it through a queue with one lock. A folder
// listed in one batch starts no thread. The thread is this object's: it
// ends, and is waited for, before the object goes, however the listing ends.
class ListingKeys {
 public:
  explicit ListingKeys(BrowsePlatform& platform)
      : platform_(platform),
        appendKey_([&platform](const std::string& name, std::string& keys) { platform.AppendSortKey(name, keys); }) {}
  ListingKeys(const ListingKeys&) = delete;
  ListingKeys& operator=(const ListingKeys&) = delete;
  // A listing that ended early (an error, or stopped): the batches not yet
  // taken are dropped, and the thread ends after the one it is at.
  ~ListingKeys() {
    if (!waitForThread_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_.clear();
    }
    EndThread();
  }

  // The next batch of the listing, from the thread that lists.
  void Add(std::vector<std::string>&& batch) {
    if (!asked_ && !batches_.empty()) {
      asked_ = true;
      waitForThread_ = platform_.RunBeside([this] { MakeKeys(); });
    }
    if (asked_ && !waitForThread_) {  // no thread: the keys here, in the listing's order
      for (std::vector<std::string>& waiting : batches_) listing_.AddBatch(std::move(waiting), appendKey_);
      batches_.clear();
      listing_.AddBatch(std::move(batch), appendKey_);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_.push_back(std::move(batch));
    }
    arrived_.notify_one();
  }

  // Once the listing has ended: every name with its key, in key order.
  ImageNameList::Listing Finish() {
    EndThread();
    if (keyError_) std::rethrow_exception(keyError_);
    // The one batch, or what no thread took.
    for (std::vector<std::string>& batch : batches_) listing_.AddBatch(std::move(batch), appendKey_);
    batches_.clear();
    listing_.Finish();
    return std::move(listing_);
  }

 private:
  // The key thread's loop: until the listing has ended and no batch is left.
  void MakeKeys() {
    try {
      for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [this] { return listed_ || !batches_.empty(); });
        if (batches_.empty()) break;
        std::vector<std::string> batch = std::move(batches_.front());
        batches_.pop_front();
        lock.unlock();
        listing_.AddBatch(std::move(batch), appendKey_);
      }
      listing_.Finish();
    } catch (...) {
      keyError_ = std::current_exception();
    }
  }

  void EndThread() {
    if (!waitForThread_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listed_ = true;
    }
    arrived_.notify_one();
    const std::function<void()> wait = std::move(waitForThread_);
    waitForThread_ = nullptr;
    wait();
  }

  BrowsePlatform& platform_;
  const ImageNameList::AppendKeyFunction appendKey_;
  bool asked_ = false;                  // for the thread, once a second batch came
  std::function<void()> waitForThread_;  // while the key thread runs
  // Shared with the key thread: the queue under the lock, the rest the
  // thread's alone until it has been waited for.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::vector<std::string>> batches_;
  bool listed_ = false;
  ImageNameList::Listing listing_;
  std::exception_ptr keyError_;
};

// What a listing of the current directory gives when it is stopped early.
struct ListingStopped {};

// The names of the current directory that match the pattern, each with its
// sort key, sorted. `stop`, when given, is asked before each batch of names
// is taken; when it says so, the listing ends with ListingStopped.
ImageNameList::Listing ListWithKeys(BrowsePlatform& platform, const std::string& pattern,
                                    const std::function<bool()>& stop = {}) {
  ListingKeys keys(platform);
  platform.FindFilesInBatches(pattern, [&](std::vector<std::string>&& batch) {
    if (stop && stop()) throw ListingStopped{};
    keys.Add(std::move(batch));
  });
  return keys.Finish();
}

// The listing of the image's folder that start-up makes beside the window:
// in a large folder it takes far longer than the window and its image. The
// job holds all it works on, and its thread is its own: ending the job
// stops the listing at its next batch and waits for the thread, so the
// thread never outlives the job, nor the platform, which ends the job
// before it goes (EndStartListing). Its result passes to the GUI thread in
// one place, FinishStartListing.
class StartListing {
 public:
  StartListing(BrowsePlatform& platform, std::string name) : platform_(platform), name_(std::move(name)) {}
  StartListing(const StartListing&) = delete;
  StartListing& operator=(const StartListing&) = delete;
  ~StartListing() {
    stop_ = true;
    Wait();
  }

  // On a thread beside the calling one, or here when there is none; true
  // for the thread.
  bool Start() {
    waitForThread_ = platform_.RunBeside([this] { Run(); });
    if (waitForThread_) return true;
    Run();
    return false;
  }

  // Waits for the listing, and puts its result in place: ImageNames and
  // CurrentIndex are then those of the image's folder; a failed listing
  // leaves the list empty and raises its error.
  void PutInPlace() {
    Wait();
    if (error_) {
      CurrentIndex = NotListed;
      std::rethrow_exception(error_);
    }
    Names() = std::move(names_);
    CurrentIndex = position_ < 0 ? NotListed : static_cast<ImageIndex>(position_);
  }

 private:
  // The thread's work: all it writes is this job's own, read by the GUI
  // thread only after Wait.
  void Run() {
    try {
      names_.AddListing(ListWithKeys(platform_, ImagePattern, [this] { return stop_.load(); }));
      position_ = names_.Find(name_, KeyOf(platform_));
    } catch (const ListingStopped&) {
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  void Wait() {
    if (!waitForThread_) return;
    const std::function<void()> wait = std::move(waitForThread_);
    waitForThread_ = nullptr;
    wait();
  }

  BrowsePlatform& platform_;
  const std::string name_;  // the shown image, looked up once the folder is listed
  std::atomic<bool> stop_{false};
  std::function<void()> waitForThread_;
  ImageNameList names_;
  std::ptrdiff_t position_ = -1;
  std::exception_ptr error_;
};

// The start's listing while it has not been put in place. Should the
// program end first, the job is left to the end of the process, which ends
// its thread: waiting for a listing no one will see could hold the exit up
// (in a slow network folder, say).
struct PendingListing {
  std::unique_ptr<StartListing> job;
  ~PendingListing() { static_cast<void>(job.release()); }
} startListing;
}  // namespace

void FillImageNames(BrowsePlatform& platform, const std::string& pattern) {
  Names().AddListing(ListWithKeys(platform, pattern));
}

namespace {
struct CommandLineImage {
  std::string path;   // as ShowImage opens it
  std::string label;  // the label's text is made from: the path with the space the joining added
  std::string name;   // as it is looked for in the list
};

// Takes the image path from the parameters (there is one) and goes to the
// image's folder; raises EInOutError when that fails.
CommandLineImage EnterImageFolder(BrowsePlatform& platform, const std::vector<std::string>& params) {
  // The shell may pass a path with spaces as several parameters; joining
  // them with single spaces rebuilds it, with one space more at the end,
  // which is no part of the name.
  std::string path;
  for (std::size_t i = 1; i < params.size(); ++i) path += params[i] + ' ';
  path.pop_back();
  // Resolved before anything moves: a relative path names a place from the
  // start folder, and every form of a path (forward slashes, a drive's
  // current directory, short names) comes to the one that the folder's
  // listing holds.
  const bool found = platform.ResolvePath(path);
  const std::string commandPath = path + ' ';
  const std::size_t length = commandPath.size();

  // The extension is the one that ends the path: a folder's name may hold
  // ".d64" too.
  const std::size_t lower = commandPath.rfind(".d64");
  const std::size_t upper = commandPath.rfind(".D64");
  const std::size_t dot = lower == std::string::npos ? upper : upper == std::string::npos ? lower : std::max(lower, upper);
  const std::size_t slash =
      (dot == std::string::npos || dot == 0) ? std::string::npos : commandPath.rfind('\\', dot - 1);

  std::string folder;
  bool changeFolder = true;
  std::string name;
  if (slash != std::string::npos && !found) {
    // n is the distance from the backslash to the extension's dot. The cuts
    // count from the end of the text: they take the folder and the name right
    // when the path is all the command line holds and ends in the extension.
    const std::size_t n = dot - slash;
    folder = commandPath.substr(0, length - (n + 5));
    name = commandPath.substr(length - (n + 4), n + 3);
  } else {
    // An image that is there (its name may go on after the extension, as in
    // "a.d64."), or a path without an extension after a backslash: the path
    // is split at its last backslash, if any.
    const std::size_t last = path.rfind('\\');
    if (last == std::string::npos) {
      changeFolder = false;
      name = path;
    } else {
      folder = path.substr(0, last);
      name = path.substr(last + 1);
    }
  }

  if (changeFolder) platform.ChangeDirectory(FolderText(folder));
  return {path, commandPath, name};
}
}  // namespace


void FormShow(BrowsePlatform& platform, const std::vector<std::string>& params) {
  startListing.job.reset();  // a start before this one: its listing is of no use now
  ImageNames = std::make_unique<ImageNameList>();
  CurrentIndex = 0;
  betweenNames = false;

  // The start folder's list is seen only where nothing replaces it: when no
  // image is given (Open starts from it), or when the way into the image's
  // folder fails. Only then is it listed, so that a start lists one folder,
  // once, however large it is.
  if (params.size() < 2 || params[1].empty()) {
    FillImageNames(platform, ImagePattern);
    BitBtn2Click(platform);
    return;
  }
  CommandLineImage image;
  try {
    image = EnterImageFolder(platform, params);
  } catch (...) {
    FillImageNames(platform, ImagePattern);
    throw;
  }
  CurrentName = image.name;
  startListing.job = std::make_unique<StartListing>(platform, image.name);
  if (!startListing.job->Start()) FinishStartListing();  // listed already
  ShowImage(platform.Surface(), image.path, image.label);
}

void FinishStartListing() {
  if (!startListing.job) return;
  const std::unique_ptr<StartListing> listing = std::move(startListing.job);
  listing->PutInPlace();
}

void EndStartListing() { startListing.job.reset(); }

namespace {
// What the Open command does with the chosen file's full path.
void OpenChosenImage(BrowsePlatform& platform, const std::string& chosen) {
  // Not every dialog leaves the current directory at the chosen file's
  // folder, so go there before listing it.
  const std::size_t last = chosen.rfind('\\');
  if (last != std::string::npos) platform.ChangeDirectory(FolderText(chosen.substr(0, last)));

  RefillImageNames(platform, ImagePattern);
  CurrentName = last == std::string::npos ? chosen : chosen.substr(last + 1);
  LookUpCurrentName(platform);
  ShowImage(platform.Surface(), CurrentName);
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
      ShowImage(platform.Surface(), Names().Name(CurrentIndex));
    } else {
      platform.ShowNotice(LastImageNotice);
    }
    return;
  }
  // Compared as signed values wide enough for every count and for NotListed,
  // so an empty list or an unlisted image gives the notice, never a wrap.
  const auto last = static_cast<std::int64_t>(Names().Count()) - 1;
  if (last > static_cast<std::int64_t>(CurrentIndex)) {
    ++CurrentIndex;
    ShowImage(platform.Surface(), Names().Name(CurrentIndex));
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
      ShowImage(platform.Surface(), Names().Name(CurrentIndex));
    } else {
      platform.ShowNotice(FirstImageNotice);
    }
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
    ShowImage(platform.Surface(), Names().Name(CurrentIndex));
  } else if (CurrentIndex > 0) {
    --CurrentIndex;
    ShowImage(platform.Surface(), Names().Name(CurrentIndex));
  } else {
    platform.ShowNotice(FirstImageNotice);
  }
}

void OpenDroppedFile(BrowsePlatform& platform, const std::string& path) {
  FinishStartListing();
  if (!platform.IsFolder(path)) {
    // Only an image opens: anything else would be read as one, and its
    // folder would take the place of the shown image's.
    if (!IsImageName(path)) {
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
  ImageNameList names;
  names.AddListing(ListWithKeys(platform, ImagePattern));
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
  ShowImage(platform.Surface(), CurrentName);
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
  ImageNameList names;
  names.AddListing(ListWithKeys(platform, ImagePattern));
  Names() = std::move(names);
  if (shown.empty()) return;
  const std::ptrdiff_t position = Names().Find(shown, KeyOf(platform));
  betweenNames = position < 0 && listed;
  if (betweenNames) {
    goneName = shown;
    CurrentIndex = static_cast<ImageIndex>(Names().Place(shown, KeyOf(platform)));
  } else {
    CurrentIndex = position < 0 ? NotListed : static_cast<ImageIndex>(position);
  }
}
