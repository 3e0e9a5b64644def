// Control identifiers of the windows, kept in one place and unique.
// Also used by resources (.rc), so plain #defines only.
#pragma once

// Form1 (main window)
#define IDC_LISTBOX1 101
#define IDC_LABEL1 102
#define IDC_IMAGE1 103
#define IDC_BITBTN1 111  // Next
#define IDC_BITBTN2 112  // Open
#define IDC_BITBTN3 113  // Back
#define IDC_BITBTN4 114  // Exit
// Its commands, keyboard shortcuts (IDR_FORM1_SHORTCUTS) and items of its
// window menu alike, whose commands keep their low four bits clear.
#define IDM_VIEWFILE 0x180  // F3: the file view of the entry the list is on
#define IDM_COPY 0x160      // Ctrl+C, Ctrl+Insert
#define IDM_REFRESH 0x170   // F5
#define IDM_OPEN 0x190      // Open, the button's command (Alt+O)
#define IDM_KEYS 0x1A0      // F1: the keys and what they do
#define IDM_MAP 0x1D0       // Ctrl+M: the disk's map
// The list's views, radio items of the menu: the window's own lines, the
// C64 listing in the upper-case/graphics set, in the lower/upper-case set.
#define IDM_VIEW_OWN 0x130    // Ctrl+1
#define IDM_VIEW_UPPER 0x140  // Ctrl+2
#define IDM_VIEW_LOWER 0x150  // Ctrl+3
// Ctrl+Shift+C: the C64 view (or, in the own view, the listing in the set
// the C64 starts in) copied as a picture.
#define IDM_COPYPICTURE 0x1E0
#define IDM_FIND 0x1B0        // Ctrl+F: the find line
// The find line, under the list while it is open.
#define IDC_FIND_LABEL 501
#define IDC_FIND_EDIT 502    // the pattern; Enter, Shift+Enter
#define IDC_FIND_ALL 503     // Find all (Alt+A)
#define IDC_FIND_STATUS 504  // how far the search has got, and what it found

// Form2 (About box)
#define IDC_ABOUT_IMAGE1 201
#define IDC_ABOUT_LABEL1 202
#define IDC_ABOUT_LABEL2 203
#define IDC_ABOUT_LABEL4 204
// Its OK button is IDOK (1).

// A file view (TFileView)
#define IDC_FILEVIEW_LIST 301
#define IDC_FILEVIEW_SAVE 302
#define IDC_FILEVIEW_HEX 303
// Its keyboard shortcuts (IDR_FILEVIEW_SHORTCUTS).
#define IDM_FILEVIEW_COPY 311  // Ctrl+C, Ctrl+Insert
#define IDM_FILEVIEW_SAVE 312  // Ctrl+S
#define IDM_FILEVIEW_HEX 313   // H
#define IDM_FILEVIEW_OPEN 314  // F3: in a sub-directory's view, the view of an entry
#define IDM_FILEVIEW_CODE 315     // D: a program's machine code and back
#define IDM_FILEVIEW_SAVEPNG 316  // Ctrl+Shift+S: a picture saved as PNG
// Its controls for pictures and machine code.
#define IDC_FILEVIEW_CODE 651
#define IDC_FILEVIEW_SAVEPNG 652
#define IDC_FILEVIEW_PICTURE 653
// The readings, keys and radio items of its system menu (multiples of 16,
// below 0xF000, as system menu items are).
#define IDM_FILEVIEW_ASCII 0x310  // 1, Ctrl+1
#define IDM_FILEVIEW_UPPER 0x320  // 2, Ctrl+2
#define IDM_FILEVIEW_LOWER 0x330  // 3, Ctrl+3

// The Find all window (TFindAll): every file found, and how far the search got.
#define IDC_FINDALL_LIST 511
#define IDC_FINDALL_STATUS 512

// The Keys box (TKeysBox); its OK button is IDOK (1).
#define IDC_KEYS_LIST 401

// The disk's map (TMapView)
#define IDC_MAP_LEGEND 601
#define IDC_MAP_FILES 602
#define IDC_MAP_LINKS 603
#define IDC_MAP_STATUS 604
