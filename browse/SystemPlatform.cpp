#include "browse/SystemPlatform.h"

#include "browse/Browse.h"
#include "rtl/FileIO.h"
#include "rtl/Folder.h"
#include "rtl/Thread.h"

void SystemListing::FindFilesInBatches(const std::string& folder, const std::string& pattern, const NameBatch& each) {
  ::FindFilesInBatches(folder.empty() ? pattern : JoinFolderPath(folder, pattern), NamesPerBatch, each);
}

std::string SystemListing::SortKey(const std::string& name) { return NameSortKey(name); }

void SystemListing::AppendSortKey(const std::string& name, std::string& keys) { AppendNameSortKey(name, keys); }

std::function<void()> SystemListing::RunBeside(const std::function<void()>& work) { return RunOnThread(work); }

SystemPlatform::~SystemPlatform() {
  EndStartListing();
  CloseShownArchive();
}

void SystemPlatform::ChangeDirectory(const std::string& dir) { ::ChangeDirectory(dir); }

std::string SystemPlatform::CurrentDirectory() { return ::CurrentDirectory(); }

bool SystemPlatform::IsFolder(const std::string& path) { return IsExactFolder(path); }

bool SystemPlatform::ResolvePath(std::string& path) {
#ifdef _WIN32
  return ::ResolvePath(path);
#else
  return BrowsePlatform::ResolvePath(path);
#endif
}
