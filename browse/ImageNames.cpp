#include "browse/ImageNames.h"

#include <algorithm>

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

void ImageNameList::AddAll(const std::vector<std::string>& names, const KeyFunction& key) {
  if (names.empty()) return;
  const auto old = static_cast<std::ptrdiff_t>(entries_.size());
  entries_.reserve(entries_.size() + names.size());
  for (const std::string& name : names) entries_.push_back(Entry{key(name), name});
  // A stable sort keeps equal keys in the order they came, names already in
  // the list first, so dropping all but the first of each run keeps those.
  std::stable_sort(entries_.begin() + old, entries_.end(), ByKey{});
  std::inplace_merge(entries_.begin(), entries_.begin() + old, entries_.end(), ByKey{});
  auto end = std::unique(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.key == b.key; });
  entries_.erase(end, entries_.end());
}

std::ptrdiff_t ImageNameList::Find(const std::string& name, const KeyFunction& key) const {
  const std::string k = key(name);
  auto at = std::lower_bound(entries_.begin(), entries_.end(), k, ByKey{});
  if (at == entries_.end() || at->key != k) return -1;
  return at - entries_.begin();
}
