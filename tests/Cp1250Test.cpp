// The lister's code page 1250 table against a converter of the system's own:
// glibc's iconv natively, MultiByteToWideChar under Windows. The only
// differences allowed are the two the lister makes on purpose: the fill
// byte 0xA0 becomes a plain space, and the bytes the code page leaves
// undefined become U+FFFD.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "image/DisplayText.h"

namespace {

// The byte as UTF-8 by the system's converter; none when it has no character.
std::optional<std::string> SystemUtf8(unsigned char byte) {
#ifdef _WIN32
  const char in = static_cast<char>(byte);
  wchar_t wide[2];
  if (MultiByteToWideChar(1250, MB_ERR_INVALID_CHARS, &in, 1, wide, 2) != 1) return std::nullopt;
  // Windows fills the holes of the code page with the C1 control codes.
  if (wide[0] >= 0x80 && wide[0] <= 0x9F) return std::nullopt;
  char out[8];
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, 1, out, sizeof out, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(n));
#else
  iconv_t cd = iconv_open("UTF-8", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP1250";
    return std::nullopt;
  }
  char in = static_cast<char>(byte);
  char out[8];
  char* inp = &in;
  char* outp = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(outp - out));
#endif
}

TEST(Cp1250ToUtf8, EveryUpperByteAgreesWithTheSystemsConverter) {
  int undefined = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", b);
    SCOPED_TRACE(hex);
    const std::optional<std::string> system = SystemUtf8(static_cast<unsigned char>(b));
    std::string expected;
    if (b == 0xA0) {
      ASSERT_EQ(system, "\xC2\xA0");  // the no-break space
      expected = " ";
    } else if (!system) {
      ++undefined;
      expected = "\xEF\xBF\xBD";
    } else {
      expected = *system;
    }
    EXPECT_EQ(Cp1250ToUtf8(std::string(1, static_cast<char>(b))), expected);
  }
  EXPECT_EQ(undefined, 5);  // 0x81, 0x83, 0x88, 0x90 and 0x98
}

}  // namespace
