// Listing the current directory, and the key by which image names are sorted.
#pragma once

#include <string>
#include <vector>

// Names (no folder, UTF-8) of every entry of the current directory matching
// the pattern, ignoring case, whatever its attributes: hidden, system and
// read-only entries and folders too; only "." and ".." are left out. The
// match is the platform's own. A folder that cannot be listed gives no names.
std::vector<std::string> FindFiles(const std::string& pattern);

// A key whose byte order (as unsigned bytes) is the user locale's order of
// names without regard to case; names that differ only in case have equal
// keys, and other names never do. On Windows this is the locale's sort key
// followed by the name in upper case; elsewhere an ASCII lower-case copy,
// enough for the native tests.
std::string NameSortKey(const std::string& name);
