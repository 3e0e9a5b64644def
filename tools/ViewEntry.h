// The lister's way to an entry as --view, --disasm and --png name it
// ([PARTITION/...]N): the directories read as the listing reads them, the
// partitions gone into by number or name.
#pragma once

#include <string>
#include <vector>

#include "image/Disk.h"
#include "image/ImageFile.h"

// Reads a directory (the image's, or with `entry` a partition's); false,
// with the error's text in `cut`, when the image ends inside it (or a
// tape's directory is cut short): the disk then holds the entries that
// arrived whole. Every other failure raises EInOutError.
bool ReadEntries(ImageFile& image, const DirEntry* entry, Disk& disk, std::string& cut);

// An entry's name as --utf8 writes it, without the fill that pads it: the
// name a partition is gone into by.
std::string PlainName(const DirEntry& entry);

// The entry a step names: by its number in the directory (from 1), or by
// its plain name; null when there is none.
const DiskEntry* FindEntry(const Disk& disk, const std::string& step);

// The directory that the partition steps before --view's number lead to.
struct ViewedDirectory {
  Disk disk;
  bool whole = true;  // false: cut short, as `cut` tells
  std::string cut;
  std::string where;  // the steps gone, "GAMES/" (for the messages)
};

// Reads the image's directory and goes into the partition each of `steps`
// names in turn; false, with the fault's text in `error`, when a step names
// no entry or one that is no sub-directory. A fault of the image raises.
bool ReadViewedDirectory(ImageFile& image, const std::vector<std::string>& steps, ViewedDirectory& dir,
                         std::string& error);
