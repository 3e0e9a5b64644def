// The clipboard, for text the user copies.
#pragma once

#include <windows.h>

#include <string>

namespace win {

// Puts the text on the clipboard as Unicode text (CF_UNICODETEXT) in place of
// what was there; raises std::runtime_error when the clipboard cannot be had.
void SetClipboardText(HWND owner, const std::wstring& text);

}  // namespace win
