// Texts of the viewer are bytes of the Windows East European code page
// (1250), the code page its list font draws them in. For a terminal they
// become UTF-8.
#pragma once

#include <string>
#include <string_view>

// Each byte as its character of code page 1250, written as UTF-8. The fill
// byte 0xA0 (a no-break space there) becomes a plain space, so that names
// line up and copy as they look; the five bytes the code page leaves
// undefined become U+FFFD.
std::string Cp1250ToUtf8(std::string_view bytes);
