// Writes the fuzzer's seed inputs, built by the test fixture builder, in the
// target's layout (a mode byte, then the bytes from track 18 on).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ImageBuilder.h"

namespace {
void Seed(const std::filesystem::path& dir, const std::string& name, const ImageBuilder& image) {
  const std::string bytes = image.String();
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.put('\0');
  // Track 18 up to the end of its 19 sectors is all the reader ever looks at.
  out.write(bytes.data() + 91392, 19 * 256);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  Seed(dir, "blank", ImageBuilder().Name("BLANK"));
  ImageBuilder full;
  std::vector<std::uint8_t> order;
  for (int s = 1; s <= 18; ++s) order.push_back(static_cast<std::uint8_t>(s));
  full.Chain(order);
  for (int s = 1; s <= 18; ++s)
    for (int slot = 0; slot < 8; ++slot)
      full.Entry(static_cast<std::uint8_t>(s), slot, static_cast<std::uint8_t>(0x80 + (s + slot) % 5),
                 "FILE" + std::to_string(s * 8 + slot), static_cast<std::uint16_t>(s + slot));
  Seed(dir, "full", full);
  ImageBuilder odd;
  odd.Link(1, 0, 3).Link(3, 19, 4).Link(4, 18, 1);
  odd.Entry(1, 0, 0x02, "OPEN", 1).Entry(3, 2, 0xC4, "REL", 1000).Entry(4, 7, 0x47, "ODD", 65535);
  Seed(dir, "odd-links", odd);
  return 0;
}
