#include "image/Search.h"

#include <exception>

#include "image/Formats.h"
#include "image/ImageFile.h"
#include "rtl/Errors.h"

bool SearchQuery::Match(const Disk& disk, std::vector<std::uint32_t>& entries) const {
  entries.clear();
  if (!disk.headerRead) return false;
  if (byDisk && !this->disk.Matches(disk.header.Name()) &&
      (disk.header.Id().empty() || !this->disk.Matches(disk.header.DiskIdBytes())))
    return false;
  if (!byFile) return true;
  for (std::size_t i = 0; i < disk.entries.size(); ++i)
    if (file.Matches(disk.entries[i])) entries.push_back(static_cast<std::uint32_t>(i));
  return !entries.empty();
}

namespace {
template <class Read>
bool RunSearch(ImageSearch& search, const std::string& name, const SearchQuery& query, Read read) {
  search.failed = false;
  search.error.clear();
  search.disk.Clear(FormatOfName(name).value_or(ImageFormat::D64));
  try {
    read();
  } catch (const std::exception& e) {
    search.failed = true;
    search.error = ErrorBoxText(e.what());
  }
  search.found = query.Match(search.disk, search.entries);
  return search.found;
}
}  // namespace

bool ImageSearch::Run(const std::string& path, const SearchQuery& query, ListedType kind) {
  return RunSearch(*this, path, query, [&] {
    ImageFile image(path, kind);
    image.ReadDisk(disk);
  });
}

bool ImageSearch::Run(ImageSource& source, const std::string& name, const SearchQuery& query) {
  return RunSearch(*this, name, query, [&] {
    ImageFile image(source, name);
    image.ReadDisk(disk);
  });
}

SearchEnd SearchImages(const std::vector<std::string>& paths, std::size_t from, SearchDirection direction,
                       const SearchQuery& query, const std::atomic<bool>& stop, SearchSink& sink) {
  const bool forward = direction == SearchDirection::Forward;
  if (!forward && from >= paths.size()) from = paths.size() - 1;  // an empty list wraps to SIZE_MAX
  const std::size_t total = forward ? (from < paths.size() ? paths.size() - from : 0)
                                    : (paths.empty() ? 0 : from + 1);
  ImageSearch image;
  for (std::size_t done = 0; done < total; ++done) {
    if (stop.load(std::memory_order_relaxed)) return SearchEnd::Stopped;
    const std::size_t index = forward ? from + done : from - done;
    const std::string& path = paths[index];
    image.Run(path, query);
    if (image.failed) sink.Failed(index, path, image.error);
    const bool goOn = !image.found || sink.Hit({index, path, image});
    sink.Progress(done + 1, total);
    if (!goOn) return SearchEnd::Taken;
  }
  return SearchEnd::Finished;
}
