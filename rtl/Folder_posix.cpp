// POSIX backend of the folder listing and of the name sort key, for the
// native tests and tools. Only patterns of literal characters, '*' and '?'
// are understood, which is all the viewer uses ("*.d64").
#include <dirent.h>

#include <cstddef>
#include <string_view>

#include "rtl/Folder.h"

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match ignoring ASCII case: '*' takes any run, '?' any one character.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
}  // namespace

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (Matches(pattern, name)) names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

std::string NameSortKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = Lower(c);
  return key;
}
