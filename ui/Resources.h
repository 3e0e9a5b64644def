// Resource identifiers of the icon and bitmaps. Plain #defines only: the
// resource compiler reads this file too.
#pragma once

#define IDI_FLOPPY 1  // the first icon: window icon and the program's icon in the shell

#define IDB_NEXT 101  // two 16 x 16 glyphs: normal, disabled
#define IDB_BACK 102  // two 16 x 16 glyphs
#define IDB_OPEN 103  // one 14 x 14 glyph
#define IDB_EXIT 104  // two 16 x 16 glyphs
#define IDB_INFO 105  // 32 x 31 picture
#define IDB_LOGO 106  // 200 x 50 picture

#define IDR_FORM1_SHORTCUTS 1  // accelerator table of the main window
