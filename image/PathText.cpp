// AppendPathText (image/DisplayText.h), in a file of its own: the programs
// that show no path or archive name carry none of it.
#include "image/DisplayText.h"

#include <cstdint>
#include <cstring>

namespace {
// Where the run of printable ASCII (0x20-0x7E) that starts at `at` ends.
// Paths are most often that whole: eight bytes are tested at a time (a
// byte's high bit set, or with it cleared a sum with 0x60 that does not
// reach 0x80, or one with 1 that does; no sum carries into the next byte).
std::size_t PrintableEnd(std::string_view path, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = kOnes * 0x80, kLow7 = kOnes * 0x7F;
  for (; at + 8 <= path.size(); at += 8) {
    std::uint64_t x;
    std::memcpy(&x, path.data() + at, 8);
    const std::uint64_t y = x & kLow7;
    if (((x | ~(y + kOnes * 0x60) | (y + kOnes)) & kHigh) != 0) break;
  }
  while (at < path.size() && static_cast<unsigned char>(path[at]) >= 0x20 && static_cast<unsigned char>(path[at]) < 0x7F)
    ++at;
  return at;
}
}  // namespace

void AppendPathText(std::string& out, std::string_view path) {
  constexpr Utf8Char kReplacement = EncodeUtf8(0xFFFD);
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t run = PrintableEnd(path, at);
    out.append(path, at, run - at);
    if (run == path.size()) break;
    at = run;
    const auto b = static_cast<unsigned char>(path[at]);
    if (b < 0x80) {
      const Utf8Char picture = EncodeUtf8(ControlPicture(b));
      out.append(picture.bytes, picture.size);
      ++at;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(path, at);
    if (n == 0 || IsC1OrBidiControl(Utf8CodePoint(path, at, n)))
      out.append(kReplacement.bytes, kReplacement.size);
    else
      out.append(path, at, n);
    at += n == 0 ? 1 : n;
  }
}
