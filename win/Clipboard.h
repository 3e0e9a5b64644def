// The clipboard, for text and pictures the user copies.
#pragma once

#include <windows.h>

#include <string>

#include "image/IndexedImage.h"

namespace win {

// Puts the text on the clipboard as Unicode text (CF_UNICODETEXT) in place of
// what was there; raises std::runtime_error when the clipboard cannot be had.
void SetClipboardText(HWND owner, const std::wstring& text);

// Puts the picture on the clipboard as a device-independent bitmap (CF_DIB:
// 8 bits a pixel, its palette as the colour table, the rows from the
// bottom, each padded to 4 bytes), from which the system makes the other
// bitmap formats a program asks for; raises as SetClipboardText. A picture
// with no pixels, or of more than 256 colours, is not copied (false).
bool SetClipboardPicture(HWND owner, const IndexedImage& image);

}  // namespace win
