// The folder's image names, kept sorted by a sort key: the locale's order
// without regard to case. A name whose key equals that of a name already in
// the list is not added (the first one stays), and lookup is a binary search.
//
// The keys of a list lie back to back in one buffer, each name holding its
// key's place in it: a large folder's keys are made and kept without an
// allocation of their own each, which counts when they are made on a second
// thread while the listing allocates its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ImageNameList {
 public:
  // The key of a name; keys are compared as unsigned bytes. Every call on one
  // list must use the same key function.
  using KeyFunction = std::function<std::string(const std::string&)>;
  // The same key, appended to the end of a buffer of keys.
  using AppendKeyFunction = std::function<void(const std::string&, std::string&)>;

  // A name and the place of its key in a buffer of keys.
  struct Entry {
    std::uint32_t keyAt = 0;
    std::uint32_t keySize = 0;
    std::string name;
  };

  // Names with their keys, made a batch at a time as a folder is listed.
  // Each batch is sorted as it comes, and sorted runs are merged as they
  // grow, so that little is left to sort once the listing ends. Equal keys
  // keep the order in which their names were added.
  class Listing {
   public:
    void AddBatch(std::vector<std::string>&& names, const AppendKeyFunction& appendKey);
    // Merges what is left: every entry in key order.
    void Finish();

   private:
    friend class ImageNameList;
    std::string keys_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> runs_;  // where each sorted run starts
  };

  // Adds one name unless an equal one is present.
  void Add(const std::string& name, const KeyFunction& key);
  // Adds a whole listing at the cost of one sort (not one shifting insert per
  // name); names already present, and the later of equal names, are dropped.
  void AddAll(std::vector<std::string> names, const KeyFunction& key);
  // The same with the keys already made (by the list's key function).
  void AddListing(Listing&& added);
  // Position of the name, or -1 when no name with its key is present.
  std::ptrdiff_t Find(const std::string& name, const KeyFunction& key) const;
  // The position the name has, or would have once added: the count of names
  // whose keys come before its key.
  std::size_t Place(const std::string& name, const KeyFunction& key) const;

  std::size_t Count() const { return entries_.size(); }
  const std::string& Name(std::size_t position) const { return entries_[position].name; }
  void Clear() {
    entries_.clear();
    keys_.clear();
  }

 private:
  std::string keys_;
  std::vector<Entry> entries_;
};
