// The keys and the mouse, and what each does: the rows of the Keys box (F1,
// and the window menu's Keys) and of the README's "Keys and mouse" table,
// which a window test holds to these.
#pragma once

struct KeyRow {
  const char* keys;
  const char* does;
};

inline constexpr KeyRow KeyTable[] = {
    {"Enter or Alt+N", "Next image"},
    {"Alt+B", "Back to the image before"},
    {"Alt+O", "Open another image"},
    {"Alt+E or Esc", "Exit"},
    {"F5",
     "read the folder again (images added or removed); Next and Back go on from the image on screen, or from "
     "where it stood if it is gone"},
    {"Ctrl+C or Ctrl+Insert", "copy the listing as text"},
    {"Ctrl+Shift+C", "copy the listing as a C64 shows it (Ctrl+2 or Ctrl+3) as a picture"},
    {"Ctrl+2 / Ctrl+3", "the listing as a C64 shows it, upper case and graphics / lower and upper case"},
    {"Ctrl+1", "back to the window's own lines (the view at every start)"},
    {"F3 or a double click on an entry",
     "view that file (BASIC listing, text, picture, machine code, hex dump, REL records) in a window of its own; "
     "several can be open"},
    {"F3 on a 1581 partition", "its listing, where F3 opens an entry's view"},
    {"Ctrl+F",
     "the find line: a file name pattern as the lister's --find takes it (* and ? as the drive has them, =P for "
     "PRG files, {A0} for a byte)"},
    {"in the find line: Enter / Shift+Enter",
     "the next image / the image before (in Next's order, into archives) with a matching file, that file "
     "selected; the line shows how far the search has got"},
    {"in the find line: Alt+A",
     "Find all: every matching file of the folder in a window of its own, where Enter or a double click shows "
     "it"},
    {"in the find line: Esc", "stop the search; when none runs, close the line"},
    {"Ctrl+M", "the disk's map: what holds each sector, in colours"},
    {"F1", "these keys"},
    {"in a file view: H", "a text's, a BASIC listing's, machine code's or a picture's hex dump, and back"},
    {"in a file view: D", "a program's 6502 machine code (from its BASIC line's SYS target), and back"},
    {"in a file view: 1, 2, 3", "read as ASCII, as the C64's upper case/graphics, its lower/upper case"},
    {"in a file view: Ctrl+S or Alt+S", "save the file (a PRG with its load address) through the Save dialog"},
    {"in a file view: Ctrl+Shift+S or Alt+N", "save a picture as a PNG file through the Save dialog"},
    {"in a file view: Ctrl+C", "copy the view's lines as text, a picture as a picture"},
    {"in a file view: Esc", "close the view"},
    {"mouse back / forward button", "Back / Next"},
    {"a click on the \"i\" picture", "the About box"},
};
