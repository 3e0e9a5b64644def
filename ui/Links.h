// The web pages behind the two credit lines of the About box.
#pragma once

inline constexpr const char* IdeaPageAddress = "https://example.org/sektorskop/idea";
inline constexpr const char* ProgrammingPageAddress = "https://example.org/sektorskop/code";
