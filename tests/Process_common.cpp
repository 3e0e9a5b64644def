#include <fstream>
#include <iterator>
#include <random>

#include "tests/Process.h"

std::filesystem::path StreamFileStem() {
  return std::filesystem::temp_directory_path() / ("sk-run-" + std::to_string(std::random_device()()));
}

std::string SlurpAndRemove(const std::filesystem::path& path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return text;
}
