// The listing of a folder's image names with their sort keys, batch by
// batch, and the listing of the image's folder that start-up makes beside
// the window.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "browse/BrowsePlatform.h"
#include "browse/ImageNames.h"

// What a listing gives when it is stopped early.
struct ListingStopped {};

// The pattern of every listing of a folder's images: all its names, of
// which those that Next and Back step onto (IsListedName) are kept. One
// listing of every name costs no more than one of "*.d64" (the system
// matches each name against the pattern either way), where one listing
// per extension would read the folder once for each.
inline constexpr const char* ListedPattern = "*";

// Whether a name of a folder's listing is one that Next and Back step
// onto: an image of any format the viewer shows (IsImageName), or an
// archive of them (archive::IsArchiveName), whose images they step through.
bool IsListedName(std::string_view name);

// The names of the folder (the current directory when empty) that match the
// pattern and are listed names (IsListedName), each with its sort key,
// sorted. `stop`, when given, is asked before each batch of names is taken;
// when it says so, the listing ends with ListingStopped.
ImageNameList::Listing ListWithKeys(ListingPlatform& listing, const std::string& folder, const std::string& pattern,
                                    const std::function<bool()>& stop = {});

// The listing of the image's folder that start-up makes beside the window:
// in a large folder it takes far longer than the window and its image. The
// folder is named by its full path, so the listing does not depend on the
// current directory. The job holds all it works on, and its thread is its
// own: ending the job stops the listing at its next batch and waits for the
// thread, so the thread never outlives the job, nor the platform, which
// ends the job before it goes. It reaches the platform only through its
// listing part.
class StartListing {
 public:
  StartListing(ListingPlatform& listing, std::string folder, std::string name);
  StartListing(const StartListing&) = delete;
  StartListing& operator=(const StartListing&) = delete;
  ~StartListing();

  // On a thread beside the calling one, or here when there is none; true
  // for the thread.
  bool Start();

  // Waits for the listing and moves its names into `names`; gives the
  // position of the image's name there, or -1 when it is not listed. A
  // failed listing leaves `names` as they were and raises its error.
  std::ptrdiff_t PutInPlace(ImageNameList& names);

 private:
  void Run();
  void Wait();

  ListingPlatform& listing_;
  const std::string folder_;
  const std::string name_;  // the shown image, looked up once the folder is listed
  std::atomic<bool> stop_{false};
  std::function<void()> waitForThread_;
  // Written by the thread, read by the caller only after Wait.
  ImageNameList names_;
  std::ptrdiff_t position_ = -1;
  std::exception_ptr error_;
};
