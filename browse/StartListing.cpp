#include "browse/StartListing.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "archive/Archive.h"
#include "image/Formats.h"

bool IsListedName(std::string_view name) { return IsImageName(name) || archive::IsArchiveName(name); }

namespace {
// The keys of a folder's names, made batch by batch as the folder is listed.
// The first batch waits here; from the second one on, the keys are made on a
// thread of their own (where the platform has one) while the listing goes
// on, the batches passing to it through a queue with one lock. A folder
// listed in one batch starts no thread. The thread is this object's: it
// ends, and is waited for, before the object goes, however the listing ends.
class ListingKeys {
 public:
  explicit ListingKeys(ListingPlatform& listing)
      : listing_(listing),
        appendKey_([&listing](const std::string& name, std::string& keys) { listing.AppendSortKey(name, keys); }) {}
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

  // The next batch of the listing, from the thread that lists: of its
  // names those that are listed names.
  void Add(std::vector<std::string>&& batch) {
    std::erase_if(batch, [](const std::string& name) { return !IsListedName(name); });
    if (batch.empty()) return;
    if (!asked_ && !batches_.empty()) {
      asked_ = true;
      waitForThread_ = listing_.RunBeside([this] { MakeKeys(); });
    }
    if (asked_ && !waitForThread_) {  // no thread: the keys here, in the listing's order
      for (std::vector<std::string>& waiting : batches_) keys_.AddBatch(std::move(waiting), appendKey_);
      batches_.clear();
      keys_.AddBatch(std::move(batch), appendKey_);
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
    for (std::vector<std::string>& batch : batches_) keys_.AddBatch(std::move(batch), appendKey_);
    batches_.clear();
    keys_.Finish();
    return std::move(keys_);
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
        keys_.AddBatch(std::move(batch), appendKey_);
      }
      keys_.Finish();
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

  ListingPlatform& listing_;
  const ImageNameList::AppendKeyFunction appendKey_;
  bool asked_ = false;                  // for the thread, once a second batch came
  std::function<void()> waitForThread_;  // while the key thread runs
  // Shared with the key thread: the queue under the lock, the rest the
  // thread's alone until it has been waited for.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::vector<std::string>> batches_;
  bool listed_ = false;
  ImageNameList::Listing keys_;
  std::exception_ptr keyError_;
};

ImageNameList::KeyFunction KeyOf(ListingPlatform& listing) {
  return [&listing](const std::string& name) { return listing.SortKey(name); };
}
}  // namespace

ImageNameList::Listing ListWithKeys(ListingPlatform& listing, const std::string& folder, const std::string& pattern,
                                    const std::function<bool()>& stop) {
  ListingKeys keys(listing);
  listing.FindFilesInBatches(folder, pattern, [&](std::vector<std::string>&& batch) {
    if (stop && stop()) throw ListingStopped{};
    keys.Add(std::move(batch));
  });
  return keys.Finish();
}

StartListing::StartListing(ListingPlatform& listing, std::string folder, std::string name)
    : listing_(listing), folder_(std::move(folder)), name_(std::move(name)) {}

StartListing::~StartListing() {
  stop_ = true;
  Wait();
}

bool StartListing::Start() {
  waitForThread_ = listing_.RunBeside([this] { Run(); });
  if (waitForThread_) return true;
  Run();
  return false;
}

std::ptrdiff_t StartListing::PutInPlace(ImageNameList& names) {
  Wait();
  if (error_) std::rethrow_exception(error_);
  names = std::move(names_);
  return position_;
}

// The thread's work: all it writes is this job's own.
void StartListing::Run() {
  try {
    names_.AddListing(ListWithKeys(listing_, folder_, ListedPattern, [this] { return stop_.load(); }));
    position_ = names_.Find(name_, KeyOf(listing_));
  } catch (const ListingStopped&) {
  } catch (...) {
    error_ = std::current_exception();
  }
}

void StartListing::Wait() {
  if (!waitForThread_) return;
  const std::function<void()> wait = std::move(waitForThread_);
  waitForThread_ = nullptr;
  wait();
}
