// The platform of the real program, over rtl/: the folder listing in
// batches of NamesPerBatch, the locale's sort key, a thread of the system's
// beside the window; the current directory, folders taken by their exact
// names, command-line paths as the system resolves them. The window's parts
// are left to the main window (and to the stand-ins of tests and benchmarks).
#pragma once

#include <string>

#include "browse/BrowsePlatform.h"

class SystemListing final : public ListingPlatform {
 public:
  void FindFilesInBatches(const std::string& folder, const std::string& pattern, const NameBatch& each) override;
  std::string SortKey(const std::string& name) override;
  void AppendSortKey(const std::string& name, std::string& keys) override;
  // The folder listing and the sort keys use nothing of the window: they may
  // run on a thread of their own.
  std::function<void()> RunBeside(const std::function<void()>& work) override;
};

class SystemPlatform : public BrowsePlatform {
 public:
  SystemPlatform() = default;
  SystemPlatform(const SystemPlatform&) = delete;
  SystemPlatform& operator=(const SystemPlatform&) = delete;
  // Ends the listing that start-up may have left running through this
  // platform, and closes the archive it may have shown a member of.
  ~SystemPlatform() override;

  ListingPlatform& Listing() override { return listing_; }
  void ChangeDirectory(const std::string& dir) override;
  std::string CurrentDirectory() override;
  // Names come from the folder's listing and from the shell: taken exactly.
  bool IsFolder(const std::string& path) override;
  // On Windows as the system resolves the path (rtl's ResolvePath); elsewhere
  // the default.
  bool ResolvePath(std::string& path) override;

 private:
  SystemListing listing_;
};
