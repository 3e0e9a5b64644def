// FillImageNames with the real folder listing and locale sort keys, against
// the bare enumeration of the same folder, on Windows (run under Wine here).
//   fill_names_bench FOLDER [ROUNDS]
// Prints one line: names, median milliseconds of each, and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "browse/Browse.h"
#include "rtl/FileIO.h"
#include "rtl/Folder.h"

namespace {

class ListingOnly : public BrowsePlatform {
 public:
  ViewerSurface& Surface() override { std::abort(); }
  std::vector<std::string> FindFiles(const std::string& pattern) override { return ::FindFiles(pattern); }
  void ChangeDirectory(const std::string& dir) override { ::ChangeDirectory(dir); }
  std::string CurrentDirectory() override { return ::CurrentDirectory(); }
  std::string SortKey(const std::string& name) override { return ::NameSortKey(name); }
  bool ExecuteOpenDialog(std::string&) override { return false; }
  void ShowNotice(const std::string&) override {}
};

double Seconds() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The enumeration alone: every entry's name copied out, nothing else.
std::size_t BareEnumeration() {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileExA("*.d64", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return 0;
  std::size_t count = 0;
  do {
    volatile std::size_t length = strlen(data.cFileName);
    (void)length;
    ++count;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return count;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !SetCurrentDirectoryA(argv[1])) {
    std::fprintf(stderr, "usage: fill_names_bench FOLDER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  ListingOnly platform;
  std::vector<double> bare, fill;
  std::size_t names = 0, listed = 0;
  for (int r = 0; r < rounds; ++r) {  // alternating, so both see the same conditions
    double t = Seconds();
    names = BareEnumeration();
    bare.push_back(Seconds() - t);
    t = Seconds();
    ImageNames = std::make_unique<ImageNameList>();
    FillImageNames(platform, "*.d64");
    fill.push_back(Seconds() - t);
    listed = ImageNames->Count();
  }
  std::printf("%zu names (%zu listed): bare %.1f ms, FillImageNames %.1f ms, ratio %.2f\n", names, listed,
              Median(bare) * 1e3, Median(fill) * 1e3, Median(fill) / Median(bare));
  return 0;
}
