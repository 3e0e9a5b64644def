// A terminal takes UTF-8 bytes as they are: no stream needs converting.
#include <unistd.h>

#include "tools/Output.h"

bool IsConsole(std::FILE*) { return false; }
bool WriteConsoleText(std::FILE*, std::string_view) { return true; }
bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }
