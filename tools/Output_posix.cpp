// A terminal takes UTF-8 bytes as they are: no stream needs converting.
#include "tools/Output.h"

bool IsConsole(std::FILE*) { return false; }
void WriteConsoleText(std::FILE*, std::string_view) {}
