// The window's search of the folder's images by file name, beside the GUI
// thread: Next's order (the folder's names, an archive's image members in
// their own order in its place), from a place forward or backward, to the
// first image with a match (the find line's Enter and Shift+Enter) or to
// every one (Find all). It reads each image as the lister's --find does
// (ImageSearch), and reaches the platform only through its listing part,
// whose thread it runs on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "browse/BrowsePlatform.h"
#include "image/Search.h"

// Stands for "no member": the name is an image, or the search takes an
// archive from its first member (forward) or its last (backward).
inline constexpr std::size_t NoMember = static_cast<std::size_t>(-1);

// The image members of an archive in the order Next steps through them:
// a zip's members whose names are images', a gzip's one, sorted by the
// listing's key (members of equal keys in the archive's order). Their
// places in archive.Members().
std::vector<std::size_t> ImageMembersInNextOrder(const archive::Archive& archive, const std::string& archiveName,
                                                 ListingPlatform& listing);

// One image the search found.
struct FoundImage {
  std::string name;                    // the folder's name: the image's, or the archive's
  std::size_t member = NoMember;       // the member's place in Next's order of the archive
  std::string label;                   // the name, or "pack.zip: sub/GAME.d64" for a member (UTF-8)
  std::vector<std::uint32_t> entries;  // the matching entries' places in the directory
  std::vector<std::string> lines;      // their lines as the list shows them (image bytes)
};

class FolderSearch {
 public:
  struct Request {
    std::string folder;              // the folder's full path; the names are its
    std::vector<std::string> names;  // the folder's names, in Next's order
    SearchQuery query;
    // The first place searched: names[index] (past the end: none, going
    // forward; from the last, going backward), from its member `member`
    // (NoMember: the whole archive, from its first or last member).
    std::size_t index = 0;
    std::size_t member = NoMember;
    SearchDirection direction = SearchDirection::Forward;
    bool all = false;  // every image with a match, else the first
  };

  // `told` is called on the searching thread whenever found images wait
  // to be taken (once until they are) and once when the search has ended;
  // it must only pass the word on (post a message).
  FolderSearch(ListingPlatform& listing, Request request, std::function<void()> told);
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;
  // Stops the search before its next image and waits for its thread.
  ~FolderSearch();

  // On a thread beside the calling one, or here, to its end, when there is
  // none; true for the thread.
  bool Start();
  // Asks the search to end before its next image (or member); it then ends
  // as Stopped.
  void Stop() { stop_ = true; }
  // Waits for the search's thread to end, when it has one.
  void Wait();

  // Read from any thread while the search runs: how many of the folder's
  // names have been searched, of the `Total` the search goes through.
  std::size_t Searched() const { return searched_.load(std::memory_order_relaxed); }
  std::size_t Total() const { return total_; }
  const Request& Asked() const { return request_; }

  // The images found since the last take, in the order found.
  std::vector<FoundImage> Take();
  // What the search has told since the last word: the images found, and
  // whether it is over: ended, or, where only the first image is wanted,
  // with its find, which may come before the word of its end.
  struct Word {
    std::vector<FoundImage> found;
    bool over = false;
  };
  Word Told();
  // Whether the search has ended, and how (valid once it has). Once it
  // has, a take gets all that is left: ask before taking.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  SearchEnd End() const { return end_; }

 private:
  void Run();
  bool SearchName(std::size_t index, std::size_t fromMember, ImageSearch& image);
  bool Found(const std::string& name, std::size_t member, const std::string& label, const ImageSearch& image);

  ListingPlatform& listing_;
  const Request request_;
  const std::function<void()> told_;
  std::size_t total_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> searched_{0};
  std::atomic<bool> ended_{false};
  SearchEnd end_ = SearchEnd::Finished;  // written before ended_, read after it
  std::function<void()> waitForThread_;
  std::mutex mutex_;  // guards the two below
  std::vector<FoundImage> found_;
  bool waiting_ = false;  // the searcher has told of found images not yet taken
};
