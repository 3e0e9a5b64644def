// ShowImage on a full directory (144 entries over 18 sectors) against the
// bare reads of the same bytes: open, seek and read the header, seek and
// read the 18 directory sectors in chain order, close.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/ShowImage.h"
#include "tests/ImageBuilder.h"

namespace {

const std::vector<std::uint8_t> kChain = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};

// The list as the window keeps it: every line stored.
class ListSurface : public ViewerSurface {
 public:
  void ClearLines() override { lines.clear(); }
  void AppendLine(const std::string& line) override { lines.push_back(line); }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetLabel(const std::string& text) override { label = text; }
  std::vector<std::string> lines;
  std::string caption, label;
};

const std::string& FullImage() {
  static TempDir dir;
  static const std::string path = [] {
    ImageBuilder image;
    image.Name("BENCHMARK").Chain(kChain);
    for (std::uint8_t s : kChain)
      for (int slot = 0; slot < 8; ++slot)
        image.Entry(s, slot, static_cast<std::uint8_t>(0x80 + slot % 5), "FILE" + std::to_string(s * 8 + slot),
                    static_cast<std::uint16_t>(s * 8 + slot));
    const std::string p = (dir / "full.d64").string();
    image.Write(p);
    return p;
  }();
  return path;
}

void BM_ShowImage(benchmark::State& state) {
  const std::string& path = FullImage();
  ListSurface surface;
  for (auto _ : state) {
    ShowImage(surface, path);
    benchmark::DoNotOptimize(surface.lines.data());
  }
  if (surface.lines.size() != 144) state.SkipWithError("the image did not list 144 lines");
}
BENCHMARK(BM_ShowImage);

void BM_BareReads(benchmark::State& state) {
  const std::string& path = FullImage();
  char header[21];
  unsigned char sector[256];
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    bool ok = lseek(fd, Track18Offset + 0x90, SEEK_SET) >= 0 && read(fd, header, 16) == 16 &&
              lseek(fd, Track18Offset + 0xA2, SEEK_SET) >= 0 && read(fd, header + 16, 5) == 5;
    for (std::uint8_t s : kChain)
      ok = ok && lseek(fd, Track18Offset + 256 * s, SEEK_SET) >= 0 && read(fd, sector, 256) == 256;
    close(fd);
    if (!ok) std::abort();
    benchmark::DoNotOptimize(sector);
  }
}
BENCHMARK(BM_BareReads);

}  // namespace
