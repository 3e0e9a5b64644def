// The folder's image names, kept sorted by a sort key: the locale's order
// without regard to case. A name whose key equals that of a name already in
// the list is not added (the first one stays), and lookup is a binary search.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class ImageNameList {
 public:
  // The key of a name; keys are compared as unsigned bytes. Every call on one
  // list must use the same key function.
  using KeyFunction = std::function<std::string(const std::string&)>;
  // A name with its key, made beforehand.
  struct KeyedName {
    std::string key;
    std::string name;
  };

  // Adds one name unless an equal one is present.
  void Add(const std::string& name, const KeyFunction& key);
  // Adds a whole listing at the cost of one sort (not one shifting insert per
  // name); names already present, and the later of equal names, are dropped.
  void AddAll(std::vector<std::string> names, const KeyFunction& key);
  // The same with the keys already made (by the list's key function).
  void AddAllKeyed(std::vector<KeyedName> added);
  // Position of the name, or -1 when no name with its key is present.
  std::ptrdiff_t Find(const std::string& name, const KeyFunction& key) const;

  std::size_t Count() const { return entries_.size(); }
  const std::string& Name(std::size_t position) const { return entries_[position].name; }
  void Clear() { entries_.clear(); }

 private:
  using Entry = KeyedName;
  std::vector<Entry> entries_;
};
