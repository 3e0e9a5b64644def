#include "browse/ImageNames.h"

#include <algorithm>
#include <cstdint>

namespace {
// std::string compares its bytes as unsigned char, the order of sort keys.
struct ByKey {
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return KeyOf(a) < KeyOf(b);
  }
  static const std::string& KeyOf(const std::string& k) { return k; }
  template <class E>
  static const std::string& KeyOf(const E& e) {
    return e.key;
  }
};
}  // namespace

void ImageNameList::Add(const std::string& name, const KeyFunction& key) {
  std::string k = key(name);
  auto at = std::lower_bound(entries_.begin(), entries_.end(), k, ByKey{});
  if (at != entries_.end() && at->key == k) return;
  entries_.insert(at, Entry{std::move(k), name});
}

void ImageNameList::AddAll(std::vector<std::string> names, const KeyFunction& key) {
  if (names.empty()) return;
  std::vector<Entry> added;
  added.reserve(names.size());
  for (std::string& name : names) {
    std::string k = key(name);
    added.push_back(Entry{std::move(k), std::move(name)});
  }
  AddAllKeyed(std::move(added));
}

void ImageNameList::AddAllKeyed(std::vector<KeyedName> added) {
  if (added.empty()) return;

  // Sort positions rather than the entries themselves: moving a number is
  // cheaper than moving two strings. Equal keys stay in the order they came,
  // so the first of each run is the one kept.
  std::vector<std::uint32_t> order(added.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&added](std::uint32_t a, std::uint32_t b) {
    const int c = added[a].key.compare(added[b].key);
    return c < 0 || (c == 0 && a < b);
  });

  // Merge into the list; names already present come first among equals.
  std::vector<Entry> merged;
  merged.reserve(entries_.size() + added.size());
  auto old = entries_.begin();
  auto keep = [&merged](Entry&& e) {
    if (merged.empty() || merged.back().key != e.key) merged.push_back(std::move(e));
  };
  for (std::uint32_t i : order) {
    Entry& e = added[i];
    while (old != entries_.end() && !(e.key < old->key)) keep(std::move(*old++));
    keep(std::move(e));
  }
  while (old != entries_.end()) keep(std::move(*old++));
  entries_ = std::move(merged);
}

std::ptrdiff_t ImageNameList::Find(const std::string& name, const KeyFunction& key) const {
  const std::string k = key(name);
  auto at = std::lower_bound(entries_.begin(), entries_.end(), k, ByKey{});
  if (at == entries_.end() || at->key != k) return -1;
  return at - entries_.begin();
}
