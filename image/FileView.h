// What the file view shows of a file, line by line in the C64's glyphs: the
// window's view and the lister's --view both draw these lines.
// - a PRG loaded at $0801 whose lines chain as a BASIC program's do: the
//   listing as the C64's LIST prints it;
// - any other PRG: its load address, then a hex dump;
// - SEQ and USR: the text as the C64 prints it, or on request a hex dump;
// - REL: the record length, then each record in hex;
// - DEL and the rest: a hex dump.
// When the file's chain broke, a last line tells where and why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/C64Text.h"
#include "image/DiskFile.h"

enum class ViewForm : std::uint8_t { Basic, Text, Records, Hex };

// The form the view takes for a file unless a hex dump is asked for.
ViewForm NaturalViewForm(const DirEntry& entry, const FileBytes& file);

// The lines of the view, in the character set `set`; with `hex`, every
// file shows as a hex dump (the view's switch for text files).
std::vector<C64Line> FileViewLines(const DirEntry& entry, const FileBytes& file, CharSet set, bool hex = false);

// The view as UTF-8 text, one line after another, each ended by "\n".
std::string FileViewText(const std::vector<C64Line>& lines);

// BASIC V2: the program's lines as the C64 lists them, when the bytes (load
// address first) are a program at $0801 whose line links chain sanely: each
// link above the line before, the line's text ending in its zero byte just
// before the next line, and a link of 0 that ends the program inside the
// file, after at least one line. False, with no lines, otherwise.
bool ListBasic(const std::vector<std::uint8_t>& bytes, CharSet set, std::vector<C64Line>& lines);

// The keyword of a BASIC V2 token 0x80-0xCB as PETSCII bytes; empty for
// other bytes.
const char* BasicKeyword(std::uint8_t token);
