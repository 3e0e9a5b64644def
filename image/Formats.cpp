#include "image/Formats.h"

#include <array>
#include <cstring>

#include "rtl/Errors.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The name's extension in small letters, the dot included; empty when the
// name has none of four characters. Trailing dots and spaces are passed
// over, as Windows passes over them when it matches a name ("a.d64." is
// listed by "*.d64"). Only the path's last four characters before those are
// looked at (the lister asks this of every name it walks): a separator among
// them means that the last name is shorter than an extension, and the
// passing over stops at a separator anyway.
std::array<char, 4> Extension(std::string_view name) {
  std::array<char, 4> ext{};
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ' ')) --end;
  if (end < 4 || name[end - 4] != '.') return ext;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = name[end - 4 + i];
    if (c == '/' || c == '\\') return {};
    ext[i] = Lower(c);
  }
  return ext;
}

struct Named {
  const char* extension;
  ImageFormat format;
};
constexpr Named kNamed[] = {
    {".d64", ImageFormat::D64}, {".d71", ImageFormat::D71}, {".d81", ImageFormat::D81},
    {".d80", ImageFormat::D80}, {".d82", ImageFormat::D82}, {".g64", ImageFormat::G64},
    {".t64", ImageFormat::T64}, {".prg", ImageFormat::Prg},
};

// The sizes an image of a disk format has (with the error bytes, one a
// sector, after its sectors), in the order the message names them; 0 ends.
struct Sizes {
  ImageFormat format;
  const char* label;
  std::uint64_t sizes[3];
};
constexpr Sizes kSizes[] = {
    {ImageFormat::D71, "D71", {349696, 351062, 0}},
    {ImageFormat::D81, "D81", {819200, 822400, 0}},
    {ImageFormat::D80, "D80", {533248, 535331, 0}},
    {ImageFormat::D82, "D82", {1066496, 1070662, 0}},
};

}  // namespace

std::optional<ImageFormat> FormatOfName(std::string_view name) {
  const std::array<char, 4> ext = Extension(name);
  if (ext[0] != '.') return std::nullopt;
  for (const Named& named : kNamed)
    if (std::memcmp(ext.data(), named.extension, 4) == 0) return named.format;
  // A PC64 file: the type's letter and two digits that tell files of the
  // same C64 name apart.
  if ((ext[1] == 'p' || ext[1] == 's' || ext[1] == 'u' || ext[1] == 'r') && IsDigit(ext[2]) && IsDigit(ext[3]))
    return ImageFormat::P00;
  return std::nullopt;
}

bool IsImageName(std::string_view name) { return FormatOfName(name).has_value(); }

std::string FormatExtension(std::string_view name) {
  if (!IsImageName(name)) return {};
  const std::array<char, 4> ext = Extension(name);
  return {ext.data(), ext.size()};
}

const DiskGeometry& GeometryOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::D64:
    case ImageFormat::G64: return D64Geometry;
    case ImageFormat::D71: return D71Geometry;
    case ImageFormat::D81: return D81Geometry;
    case ImageFormat::D80: return D80Geometry;
    case ImageFormat::D82: return D82Geometry;
    case ImageFormat::T64:
    case ImageFormat::P00:
    case ImageFormat::Prg: break;
  }
  return NoDiskGeometry;
}

std::string GroupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

void CheckImageSize(ImageFormat format, ImageSource& image) {
  for (const Sizes& s : kSizes) {
    if (s.format != format) continue;
    const std::uint64_t size = image.Size();
    std::string expected;
    for (std::size_t i = 0; i < 3 && s.sizes[i] != 0; ++i) {
      if (size == s.sizes[i]) return;
      if (i != 0) expected += " or ";
      expected += GroupedNumber(s.sizes[i]);
    }
    throw EInOutError(ioInvalidImage, std::string("not a ") + s.label + " image: " + GroupedNumber(size) +
                                          " bytes, expected " + expected);
  }
}

const DiskGeometry& D81PartitionGeometry(unsigned track) {
  // One geometry for each first track, made once: the BAM places first, so
  // that the geometries' spans point into an array that stays.
  static const std::array<std::array<BamCounts, 2>, 81> bams = [] {
    std::array<std::array<BamCounts, 2>, 81> all{};
    for (unsigned t = 1; t <= 80; ++t) {
      const auto at = static_cast<std::uint8_t>(t);
      all[t] = {BamCounts{{at, 1}, 0x10, 6, 1, 40}, BamCounts{{at, 2}, 0x10, 6, 41, 80}};
    }
    return all;
  }();
  static const std::array<DiskGeometry, 81> geometries = [] {
    std::array<DiskGeometry, 81> all{};
    for (unsigned t = 1; t <= 80; ++t) {
      const auto at = static_cast<std::uint8_t>(t);
      DiskGeometry g = D81Geometry;
      g.header = {at, 0};
      g.bam = bams[t];
      g.uncounted = {at, 40};
      g.directory = {at, 3};
      all[t] = g;
    }
    return all;
  }();
  return geometries[track >= 1 && track <= 80 ? track : 1];
}
