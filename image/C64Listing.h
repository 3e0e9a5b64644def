// The directory as a C64 lists it: the lines that LOAD"$",8 and then LIST
// print for a disk, as C64 text cells of one character set.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "image/C64Text.h"
#include "image/Disk.h"

// The header line, `0 "DISK NAME       " ID 2A`, in reverse video from the
// first quote on.
C64Line C64HeaderLine(const DiskHeader& header, CharSet set);
// The line of one entry: its blocks, then the name in quotes starting in
// the same column for every size below 1 000 (and one column later for each
// further digit), the rest of the name's bytes after the closing quote, `*`
// before the type of a file never closed, the type and `<` after it for a
// locked file.
C64Line C64EntryLine(const DirEntry& entry, CharSet set);
// The last line: `664 BLOCKS FREE.` with the count.
C64Line C64BlocksFreeLine(unsigned blocksFree, CharSet set);

// The header line, one line per entry the disk lists (the window's lines,
// so for a damaged chain what was read of it), and the free blocks line.
std::vector<C64Line> C64Listing(const Disk& disk, CharSet set);

// The listing as text: what AppendC64LineUtf8 writes for each line of
// C64Listing, each line with a newline, made without cells (the lister's
// --c64). Keeps what it works out once for a run (the text of each size's
// and each type byte's part of an entry line), so one is kept for many
// disks.
class C64ListingText {
 public:
  explicit C64ListingText(CharSet set);
  ~C64ListingText();
  C64ListingText(const C64ListingText&) = delete;
  C64ListingText& operator=(const C64ListingText&) = delete;

  // The most bytes Write writes for the disk.
  static std::size_t Bound(const Disk& disk);
  // Writes the listing at `out`, which has room for Bound(disk) bytes, and
  // gives the end of what was written.
  char* Write(char* out, const Disk& disk);

  // What is kept for the run (C64ListingText.cpp's own).
  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};
