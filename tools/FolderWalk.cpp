#include "tools/FolderWalk.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>
#include <vector>

#include "rtl/Errors.h"
#include "rtl/Folder.h"

namespace {
// Orders names as the viewer's list does: by sort key, computed once per
// name; equal keys (the same name in another letter case) by their bytes.
class NameOrder {
 public:
  void Sort(std::vector<std::string>& names) {
    keys_.resize(names.size());
    order_.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      keys_[i] = NameSortKey(names[i]);
      order_[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(order_.begin(), order_.end(), [this, &names](std::uint32_t a, std::uint32_t b) {
      const int c = keys_[a].compare(keys_[b]);
      return c != 0 ? c < 0 : names[a] < names[b];
    });
    sorted_.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) sorted_[i].swap(names[order_[i]]);
    names.swap(sorted_);
  }

 private:
  std::vector<std::string> keys_;
  std::vector<std::uint32_t> order_;
  std::vector<std::string> sorted_;
};
}  // namespace

void WalkFolder(const std::string& root, bool recursive, FolderVisitor& visitor) {
  std::vector<std::string> pending{root};  // folders still to visit, the next one last
  std::set<FolderId> visited;
  FolderEntries entries;
  NameOrder order;
  std::string path;
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    try {
      ListFolder(folder, ImagePattern, recursive, entries);
    } catch (const std::exception& e) {
      visitor.FolderFailed(folder, ErrorBoxText(e.what()));
      continue;
    }
    if (!visited.insert(entries.id).second) continue;  // a link back into the walk

    const std::string prefix = JoinFolderPath(folder, "");
    order.Sort(entries.images);
    for (const std::string& name : entries.images) {
      path.assign(prefix);
      path += name;
      visitor.Image(path);
    }
    if (recursive) {
      order.Sort(entries.folders);
      for (auto it = entries.folders.rbegin(); it != entries.folders.rend(); ++it)
        pending.push_back(prefix + *it);
    }
  }
}
