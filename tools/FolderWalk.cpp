#include "tools/FolderWalk.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "image/Formats.h"
#include "rtl/Errors.h"
#include "rtl/Folder.h"
#include "tools/ArchiveMembers.h"

namespace {
// Orders names as the viewer's list does: by sort key, computed once per
// name; equal keys (the same name in another letter case) by their bytes.
// The keys lie back to back in one buffer, so that a name costs no
// allocation of its own, and the sort compares the first eight bytes of
// two keys as one number: only where those are the same are the keys
// themselves compared.
class NameOrder {
 public:
  // Sorts `names`, and `kinds` (one for each name, or none) with them.
  void Sort(std::vector<std::string>& names, std::vector<ListedType>* kinds = nullptr) {
    keys_.clear();
    ends_.resize(names.size());
    order_.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t from = keys_.size();
      AppendNameSortKey(names[i], keys_);
      ends_[i] = keys_.size();
      order_[i] = {Prefix(std::string_view(keys_).substr(from)), static_cast<std::uint32_t>(i)};
    }
    std::sort(order_.begin(), order_.end(), [this, &names](const Ranked& a, const Ranked& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int c = Key(a.index).compare(Key(b.index));
      return c != 0 ? c < 0 : names[a.index] < names[b.index];
    });
    sorted_.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) sorted_[i].swap(names[order_[i].index]);
    names.swap(sorted_);
    if (kinds) {
      sortedKinds_.resize(kinds->size());
      for (std::size_t i = 0; i < kinds->size(); ++i) sortedKinds_[i] = (*kinds)[order_[i].index];
      kinds->swap(sortedKinds_);
    }
  }

 private:
  struct Ranked {
    std::uint64_t prefix;  // the key's first eight bytes, the first the highest, zeros after a shorter one
    std::uint32_t index;
  };

  // Two keys whose prefixes differ are in the order of their prefixes: at
  // the first byte that differs, a key that has ended (a zero) comes first,
  // as the shorter key does.
  static std::uint64_t Prefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
      prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
  }

  std::string_view Key(std::uint32_t i) const {
    const std::size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(keys_).substr(from, ends_[i] - from);
  }

  std::string keys_;
  std::vector<std::size_t> ends_;  // where each name's key ends in keys_
  std::vector<Ranked> order_;
  std::vector<std::string> sorted_;
  std::vector<ListedType> sortedKinds_;
};
}  // namespace

namespace {
// Keeps the names of images of every format the viewer shows (IsImageName),
// and their kinds.
void KeepImages(FolderEntries& entries) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.images.size(); ++i) {
    if (!IsWalkedFileName(entries.images[i])) continue;
    if (kept != i) {
      entries.images[kept].swap(entries.images[i]);
      entries.imageKinds[kept] = entries.imageKinds[i];
    }
    ++kept;
  }
  entries.images.resize(kept);
  entries.imageKinds.resize(kept);
}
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
      folder->List("*", recursive, entries);
      KeepImages(entries);
      folder->Enter();
    } catch (const std::exception& e) {
      visitor.FolderFailed(shown, ErrorBoxText(e.what()));
      return;
    }
    std::string prefix = JoinFolderPath(shown, "");
    order.Sort(entries.images, &entries.imageKinds);
    for (std::size_t i = 0; i < entries.images.size(); ++i) {
      const std::string& name = entries.images[i];
      path.assign(prefix);
      path += name;
      if (!visitor.Image(path, folder->EntryPath(name), entries.imageKinds[i])) {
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

bool NamesEachImage(const std::vector<std::string>& paths, std::vector<bool>& folders) {
  folders.clear();
  bool named = paths.size() > 1;
  for (const std::string& path : paths) {
    folders.push_back(IsFolder(path));
    named = named || folders.back() || IsArchivePath(path);
  }
  return named;
}
