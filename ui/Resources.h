// Resource identifiers of the icon and bitmaps. Plain #defines only: the
// resource compiler reads this file too.
#pragma once

#define IDI_FLOPPY 1  // the first icon: window icon and the program's icon in the shell

// The pictures as designed, for a screen of 96 dpi (100 %).
#define IDB_NEXT 101  // two 16 x 16 glyphs: normal, disabled
#define IDB_BACK 102  // two 16 x 16 glyphs
#define IDB_OPEN 103  // one 14 x 14 glyph
#define IDB_EXIT 104  // two 16 x 16 glyphs
#define IDB_INFO 105  // 32 x 31 picture
#define IDB_LOGO 106  // 386 x 98, the About box's 193 x 49 drawn at 200 %: one drawing, made smaller for smaller screens
#define IDB_C64_UPPER 107  // the C64's upper-case/graphics set: 16 x 8 glyphs of 8 x 8, 1 bit
#define IDB_C64_LOWER 108  // the glyphs the lower/upper-case set has of its own: 16 x 2
// The same drawn larger, for screens of 125 %, 150 % and 200 %: the 100 % id
// plus 10, 20 or 30 (ui/Artwork.h chooses).
#define IDB_NEXT_125 111
#define IDB_BACK_125 112
#define IDB_OPEN_125 113
#define IDB_EXIT_125 114
#define IDB_INFO_125 115
#define IDB_C64_UPPER_125 117
#define IDB_C64_LOWER_125 118
#define IDB_NEXT_150 121
#define IDB_BACK_150 122
#define IDB_OPEN_150 123
#define IDB_EXIT_150 124
#define IDB_INFO_150 125
#define IDB_C64_UPPER_150 127
#define IDB_C64_LOWER_150 128
#define IDB_NEXT_200 131
#define IDB_BACK_200 132
#define IDB_OPEN_200 133
#define IDB_EXIT_200 134
#define IDB_INFO_200 135
#define IDB_C64_UPPER_200 137
#define IDB_C64_LOWER_200 138

#define IDR_FORM1_SHORTCUTS 1  // accelerator table of the main window
#define IDR_FILEVIEW_SHORTCUTS 2  // accelerator table of a file view
