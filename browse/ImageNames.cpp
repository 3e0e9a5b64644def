#include "browse/ImageNames.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {
using Entry = ImageNameList::Entry;

// Orders entries by their keys in one buffer. std::string_view compares its
// bytes as unsigned char, the order of sort keys.
struct ByKey {
  const std::string& keys;
  std::string_view operator()(const Entry& e) const { return {keys.data() + e.keyAt, e.keySize}; }
  bool operator()(const Entry& a, const Entry& b) const { return (*this)(a) < (*this)(b); }
  bool operator()(const Entry& a, std::string_view b) const { return (*this)(a) < b; }
  bool operator()(std::string_view a, const Entry& b) const { return a < (*this)(b); }
};

// The entry of a key just appended to the buffer from `at` on.
Entry EntryOfKey(const std::string& keys, std::size_t at, std::string name) {
  if (keys.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("image name keys");
  return Entry{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(keys.size() - at), std::move(name)};
}
}  // namespace

void ImageNameList::Listing::AddBatch(std::vector<std::string>&& names, const AppendKeyFunction& appendKey) {
  if (names.empty()) return;
  const std::size_t start = entries_.size();
  for (std::string& name : names) {
    const std::size_t at = keys_.size();
    appendKey(name, keys_);
    entries_.push_back(EntryOfKey(keys_, at, std::move(name)));
  }
  const ByKey byKey{keys_};
  std::stable_sort(entries_.begin() + static_cast<std::ptrdiff_t>(start), entries_.end(), byKey);
  runs_.push_back(start);
  // Neighbouring runs of like size are merged, the way a binary counter
  // carries: each name takes part in about log2(names / batch) merges in all.
  // Only neighbours are merged, so equal keys stay in the order they came.
  while (runs_.size() >= 2) {
    const std::size_t top = runs_.back(), below = runs_[runs_.size() - 2];
    if (entries_.size() - top < top - below) break;
    std::inplace_merge(entries_.begin() + static_cast<std::ptrdiff_t>(below),
                       entries_.begin() + static_cast<std::ptrdiff_t>(top), entries_.end(), byKey);
    runs_.pop_back();
  }
}

void ImageNameList::Listing::Finish() {
  const ByKey byKey{keys_};
  while (runs_.size() >= 2) {
    const std::size_t top = runs_.back();
    runs_.pop_back();
    std::inplace_merge(entries_.begin() + static_cast<std::ptrdiff_t>(runs_.back()),
                       entries_.begin() + static_cast<std::ptrdiff_t>(top), entries_.end(), byKey);
  }
}

void ImageNameList::Add(const std::string& name, const KeyFunction& key) {
  const std::string k = key(name);
  const ByKey byKey{keys_};
  auto at = std::lower_bound(entries_.begin(), entries_.end(), std::string_view(k), byKey);
  if (at != entries_.end() && byKey(*at) == k) return;
  const std::size_t keyAt = keys_.size();
  keys_ += k;
  entries_.insert(at, EntryOfKey(keys_, keyAt, name));
}

void ImageNameList::AddAll(std::vector<std::string> names, const KeyFunction& key) {
  Listing added;
  added.AddBatch(std::move(names), [&key](const std::string& name, std::string& keys) { keys += key(name); });
  AddListing(std::move(added));
}

void ImageNameList::AddListing(Listing&& added) {
  added.Finish();
  if (added.entries_.empty()) return;
  // The added keys go after the list's own.
  const std::size_t shift = keys_.size();
  if (keys_.empty()) {
    keys_ = std::move(added.keys_);
  } else {
    if (added.keys_.size() > std::numeric_limits<std::uint32_t>::max() - shift)
      throw std::length_error("image name keys");
    keys_ += added.keys_;
    for (Entry& e : added.entries_) e.keyAt += static_cast<std::uint32_t>(shift);
  }

  const ByKey byKey{keys_};
  const auto sameKey = [&byKey](const Entry& a, const Entry& b) { return byKey(a) == byKey(b); };
  if (entries_.empty()) {  // the usual case: a new folder's list
    entries_ = std::move(added.entries_);
    entries_.erase(std::unique(entries_.begin(), entries_.end(), sameKey), entries_.end());
    return;
  }
  // Merge into the list; names already present come first among equals, and
  // of equal added names the first.
  std::vector<Entry> merged;
  merged.reserve(entries_.size() + added.entries_.size());
  auto old = entries_.begin();
  auto keep = [&](Entry&& e) {
    if (merged.empty() || !sameKey(merged.back(), e)) merged.push_back(std::move(e));
  };
  for (Entry& e : added.entries_) {
    while (old != entries_.end() && !byKey(e, *old)) keep(std::move(*old++));
    keep(std::move(e));
  }
  while (old != entries_.end()) keep(std::move(*old++));
  entries_ = std::move(merged);
}

std::ptrdiff_t ImageNameList::Find(const std::string& name, const KeyFunction& key) const {
  const std::string k = key(name);
  const ByKey byKey{keys_};
  auto at = std::lower_bound(entries_.begin(), entries_.end(), std::string_view(k), byKey);
  if (at == entries_.end() || byKey(*at) != k) return -1;
  return at - entries_.begin();
}

std::size_t ImageNameList::Place(const std::string& name, const KeyFunction& key) const {
  const std::string k = key(name);
  return static_cast<std::size_t>(
      std::lower_bound(entries_.begin(), entries_.end(), std::string_view(k), ByKey{keys_}) - entries_.begin());
}
