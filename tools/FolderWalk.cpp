#include "tools/FolderWalk.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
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
  // A folder whose subfolders are still to visit, the next one first.
  struct Pending {
    std::unique_ptr<OpenFolder> folder;
    std::string prefix;  // its path as shown, with the separator
    std::vector<std::string> subfolders;
    std::size_t next = 0;
  };
  // Each folder is entered while its images are visited, which open from
  // it; the walk ends in the current directory it began in.
  const CurrentDirectoryKeeper keeper;
  std::vector<Pending> pending;  // the folders on the way down, the deepest last
  std::set<FolderId> visited;
  FolderEntries entries;
  NameOrder order;
  std::string path;
  bool stopped = false;
  const auto visit = [&](std::unique_ptr<OpenFolder> folder, const std::string& shown) {
    if (!visited.insert(folder->Id()).second) return;  // a link back into the walk
    try {
      folder->List(ImagePattern, recursive, entries);
      folder->Enter();
    } catch (const std::exception& e) {
      visitor.FolderFailed(shown, ErrorBoxText(e.what()));
      return;
    }
    std::string prefix = JoinFolderPath(shown, "");
    order.Sort(entries.images);
    for (const std::string& name : entries.images) {
      path.assign(prefix);
      path += name;
      if (!visitor.Image(path, folder->EntryPath(name))) {
        pending.clear();
        stopped = true;
        return;
      }
    }
    if (recursive && !entries.folders.empty()) {
      order.Sort(entries.folders);
      pending.push_back({std::move(folder), std::move(prefix), std::move(entries.folders)});
      entries.folders.clear();
    }
  };
  const auto open = [&](const OpenFolder* parent, const std::string& name,
                        const std::string& shown) -> std::unique_ptr<OpenFolder> {
    try {
      return parent ? std::make_unique<OpenFolder>(*parent, name) : std::make_unique<OpenFolder>(name);
    } catch (const std::exception& e) {
      visitor.FolderFailed(shown, ErrorBoxText(e.what()));
      return nullptr;
    }
  };

  if (auto folder = open(nullptr, root, root)) visit(std::move(folder), root);
  while (!pending.empty() && !stopped) {
    Pending& top = pending.back();
    const std::string& name = top.subfolders[top.next++];
    std::string shown = top.prefix + name;
    std::unique_ptr<OpenFolder> folder = open(top.folder.get(), name, shown);
    // A folder with no subfolder left to visit is let go before the next
    // one down is visited: only folders with more to come stay open.
    if (top.next == top.subfolders.size()) pending.pop_back();
    if (folder) visit(std::move(folder), shown);
  }
}
