#include "tools/ViewEntry.h"

#include <string_view>
#include <utility>

#include "image/DisplayText.h"
#include "rtl/Errors.h"

bool ReadEntries(ImageFile& image, const DirEntry* entry, Disk& disk, std::string& cut) {
  try {
    if (entry)
      image.ReadPartition(*entry, disk);
    else
      image.ReadDisk(disk);
  } catch (const EInOutError& e) {
    if (disk.end != DirectoryEnd::Cut) throw;
    cut = ErrorBoxText(e.what());
    return false;
  }
  return true;
}

std::string PlainName(const DirEntry& entry) {
  std::string_view raw = entry.Name();
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) == 0xA0) raw.remove_suffix(1);
  return Cp1250ToUtf8(raw);
}

const DiskEntry* FindEntry(const Disk& disk, const std::string& step) {
  if (step.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t n = step.size() <= 6 ? std::stoul("0" + step) : 0;
    return n >= 1 && n <= disk.entries.size() ? &disk.entries[n - 1] : nullptr;
  }
  for (const DiskEntry& entry : disk.entries)
    if (PlainName(entry) == step) return &entry;
  return nullptr;
}

bool ReadViewedDirectory(ImageFile& image, const std::vector<std::string>& steps, ViewedDirectory& dir,
                         std::string& error) {
  dir.whole = ReadEntries(image, nullptr, dir.disk, dir.cut);
  for (const std::string& step : steps) {
    const DiskEntry* found = FindEntry(dir.disk, step);
    if (!found) {
      error = dir.whole ? "there is no entry " + dir.where + step : dir.cut;
      return false;
    }
    if (!IsSubdirectory(dir.disk, *found)) {
      error = "entry " + dir.where + step + " is no sub-directory";
      return false;
    }
    const DiskEntry entry = *found;
    Disk partition;
    dir.whole = ReadEntries(image, &entry, partition, dir.cut);
    dir.disk = std::move(partition);
    dir.where += step + "/";
  }
  return true;
}
