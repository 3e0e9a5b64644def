// libFuzzer target: arbitrary bytes handed to ShowImage as an image file of
// any format, the C64's listing of the disk it shows, and the console
// lister's JSON line for the disk it reads (the same entries), which must
// be valid UTF-8 and valid JSON in every text form; the same disk read from
// the bytes in memory; each listed file read (through its chain, a
// partition's sectors, or a tape's or PC file's data), viewed, and given
// the name it would be saved under, disassembled, and drawn where it is a
// picture; each entry found by patterns of its name; each 1581
// sub-directory read as a disk of its own, its files as well; the disk's
// map, whose chains are those the file reader follows, as text and as JSON;
// and the C64 listing drawn and written as a PNG.
//
// Byte 0 chooses the format and the layout. Below 0x80 the image is a D64:
// with bit 0 set the rest is the whole file; otherwise the rest is placed
// at track 18 behind 91392 zero bytes, so the fuzzer spends its effort on
// the header and the directory sectors. From 0x80 on, bits 1-3 choose the
// format (D71, D81, D80, D82, G64, T64, P00, PRG); with bit 0 set the rest
// is the whole file, otherwise a disk's rest is placed at the first track
// its header is read with, in a file of the format's size (the other
// formats take the rest as the whole file either way).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "image/C64Listing.h"
#include "image/C64Picture.h"
#include "image/Disasm.h"
#include "image/DiskFile.h"
#include "image/DiskMap.h"
#include "image/FileView.h"
#include "image/ImageFile.h"
#include "image/Pattern.h"
#include "image/Picture.h"
#include "image/Png.h"
#include "image/SaveName.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "rtl/Unicode.h"
#include "tools/ImageRecord.h"
#include "tools/JsonLine.h"
#include "tools/LookCommands.h"

namespace {

class NullSurface : public ViewerSurface {
 public:
  void ClearLines() override { lines = 0; }
  void AppendLine(const std::string& line) override {
    ++lines;
    if (line.size() < 29 || line.size() > 31) std::abort();
  }
  void SetCaption(const std::string& text) override {
    if (text.size() != captionSize) std::abort();
  }
  void SetLabel(const std::string&) override {}
  // The C64's listing of the disk in both sets: a line per entry between
  // the header and the free line, and no control character in its text.
  void ShowDisk(const Disk& disk) override {
    if (static_cast<int>(disk.entries.size()) != lines) std::abort();
    for (CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
      const std::vector<C64Line> listing = C64Listing(disk, set);
      if (listing.size() != disk.entries.size() + 2) std::abort();
      for (const C64Line& line : listing)
        for (const C64Cell& cell : line)
          if (cell.text < 0x20 || (cell.text >= 0x7F && cell.text < 0xA0)) std::abort();
    }
  }
  int lines = 0;
  std::size_t captionSize = 26;
};

struct Format {
  const char* extension;
  ImageFormat format;
  std::uint64_t size;  // a disk's size, for the placed layout (0: none)
  std::size_t caption;
};
constexpr Format kFormats[] = {
    {"d64", ImageFormat::D64, 0, 26},        {"d71", ImageFormat::D71, 349696, 26},
    {"d81", ImageFormat::D81, 819200, 26},   {"d80", ImageFormat::D80, 533248, 26},
    {"d82", ImageFormat::D82, 1066496, 26},  {"g64", ImageFormat::G64, 0, 26},
    {"t64", ImageFormat::T64, 0, 2 + 24 + 1}, {"p00", ImageFormat::P00, 0, 2 + 16 + 1},
    {"prg", ImageFormat::Prg, 0, 2 + 16 + 1},
};

std::string TempPath(const Format& format) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/sk-fuzz-" + std::to_string(getpid()) + "." + format.extension;
}

// The file each input is written to, one a format and fuzzing process; all
// are removed when the process ends (run_fuzz.sh removes what a crash leaves).
std::string ImagePath(const Format& format) {
  static const struct Remover {
    ~Remover() {
      for (const Format& f : kFormats) unlink(TempPath(f).c_str());
    }
  } remover;
  return TempPath(format);
}

// Reads a disk, giving the error's text ("" when it was read whole).
template <class Read>
std::string Outcome(Read read) {
  try {
    read();
    return "";
  } catch (const EInOutError& e) {
    return e.what();
  }
}

// The files of a disk: no chain reads a sector twice; both sources give the
// same bytes; every view is drawable; every saved name stays inside its
// folder; each sub-directory is read as a disk of its own and its files
// the same way, `depth` levels down.
void CheckFiles(ImageFile& file, ImageFile& memory, const Disk& disk, unsigned depth) {
  const std::uint32_t most = IsDiskFormat(file.Format()) ? file.Geometry().Sectors() : 65535;
  FileBytes bytes, inMemory;
  for (const DiskEntry& entry : disk.entries) {
    file.ReadFile(entry, bytes);
    memory.ReadFile(entry, inMemory);
    if (bytes.sectors > most || bytes.bytes.size() > (bytes.sectors + 1u) * 256u || bytes.bytes != inMemory.bytes ||
        bytes.broke != inMemory.broke)
      std::abort();
    // Every form and reading: the lines as written and as found one by one
    // agree, and they hold no more than twice the bytes of their text.
    for (const ViewForm form : {NaturalViewForm(entry, bytes), ViewForm::Hex, ViewForm::Code}) {
      if (form == ViewForm::Code && !HasCode(entry, bytes)) continue;
      for (const Reading reading : {Reading::UpperGraphics, Reading::LowerUpper, Reading::Ascii}) {
        const ViewLines lines = FileViewLines(entry, bytes, form, reading);
        const std::string text = FileViewText(lines);
        if (!bytes.Whole() && text.find("BROKEN: ") == std::string::npos) std::abort();
        if (!IsValidUtf8(text) || lines.HeldBytes() > 2 * text.size() + sizeof lines + 128) std::abort();
        std::size_t n = 0;
        bool same = true;
        lines.ForEach([&](std::span<const std::uint8_t> cells) {
          const std::span<const std::uint8_t> found = lines[n++];
          same = same && std::equal(cells.begin(), cells.end(), found.begin(), found.end());
        });
        if (!same || n != lines.size()) std::abort();
      }
    }
    // Printable UTF-8 that Windows keeps as it is: no control character, no
    // trailing dot or space.
    const std::string name = SuggestedFileName(entry);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos ||
        name.back() == '.' || name.back() == ' ' || !IsValidUtf8(name))
      std::abort();
    for (const char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    std::size_t disassembled = 0;
    for (const DisasmLine& line : DisassembleProgram(bytes.bytes)) disassembled += line.length;
    if (bytes.bytes.size() >= 2 && disassembled > bytes.bytes.size() - 2) std::abort();
    Picture picture;
    if (DecodePicture(bytes.bytes, picture) && picture.image.pixels.size() != 320u * 200u) std::abort();
    if (depth == 0 || !IsSubdirectory(disk, entry)) continue;
    Disk partition, partitionInMemory;
    const std::string a = Outcome([&] { file.ReadPartition(entry, partition); });
    const std::string b = Outcome([&] { memory.ReadPartition(entry, partitionInMemory); });
    if (a != b || partition.entries.size() != partitionInMemory.entries.size() || partition.chain != partitionInMemory.chain)
      std::abort();
    CheckFiles(file, memory, partition, depth - 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool whole = data[0] & 1;
  const Format& format = data[0] < 0x80 ? kFormats[0] : kFormats[1 + (data[0] >> 1 & 7)];
  const DiskGeometry& geometry = GeometryOf(format.format);
  std::vector<std::uint8_t> image;
  if (whole || (format.format != ImageFormat::D64 && format.size == 0)) {
    image.assign(data + 1, data + size);
  } else if (format.format == ImageFormat::D64) {
    image.assign(D64Geometry.SectorOffset(D64Geometry.header), 0);
    image.insert(image.end(), data + 1, data + size);
  } else {
    image.assign(format.size, 0);
    const std::size_t at = geometry.SectorOffset(geometry.FirstBlockTrack(), 0);
    std::copy_n(data + 1, std::min<std::size_t>(size - 1, image.size() - at), image.begin() + at);
  }
  const std::string path = ImagePath(format);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  if (!image.empty() && write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) std::abort();
  close(fd);

  NullSurface surface;
  surface.captionSize = format.caption;
  try {
    ShowImage(surface, path);
  } catch (const EInOutError&) {
  }
  // A D64: 18 directory sectors of 8 entries, plus the bytes of the header
  // sector that a chain may lead to: at most 256 sectors can ever be read.
  // Any other disk: each of its sectors once; a tape: its slots.
  const std::size_t most = format.format == ImageFormat::D64 ? 256 * 8
                           : IsDiskFormat(format.format)     ? geometry.Sectors() * 8
                                                             : 65535;
  if (static_cast<std::size_t>(surface.lines) > most) std::abort();

  for (TextForm form : {TextForm::Utf8, TextForm::Petscii}) {
    ImageRecord record;
    ReadImageRecord(path, ListedType::Regular, record);
    if (record.disk.entries.size() != static_cast<std::size_t>(surface.lines)) std::abort();
    std::string line;
    AppendImageJson(line, path, record, form);
    if (line.empty() || line.back() != '\n') std::abort();
    line.pop_back();
    // The parser refuses text that is no UTF-8 as well as text that is no JSON.
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || parsed["entries"].size() != record.disk.entries.size() ||
        parsed["format"] != FormatName(format.format))
      std::abort();
    // The lister's C64 listing, put together from its pieces, is the text
    // of the window's cells.
    std::string lines, cells;
    ImageLines(TextForm::C64, form == TextForm::Utf8 ? CharSet::UpperGraphics : CharSet::LowerUpper)
        .Append(lines, record);
    if (record.HeaderRead())
      for (const C64Line& cellLine :
           C64Listing(record.disk, form == TextForm::Utf8 ? CharSet::UpperGraphics : CharSet::LowerUpper)) {
        AppendC64LineUtf8(cells, cellLine);
        cells += '\n';
      }
    if (lines != cells) std::abort();
  }

  // Each entry is found by its name's bytes given back as a pattern in hex,
  // by as many ? as its name is long, and by * (a search over these names
  // reads nothing past their 16 bytes).
  {
    ImageRecord record;
    ReadImageRecord(path, ListedType::Regular, record);
    static const char digits[] = "0123456789ABCDEF";
    std::string error;
    for (const DiskEntry& e : record.disk.entries) {
      std::string hex, any;
      for (unsigned char c : e.Name()) {
        if (c == 0xA0) break;
        hex += {'{', digits[c >> 4], digits[c & 15], '}'};
        any += '?';
      }
      NamePattern bytes, length, star;
      if (!bytes.Parse(hex, true, error) || !length.Parse(any, false, error) || !star.Parse("*", false, error) ||
          !bytes.Matches(e) || !length.Matches(e) || !star.Matches(e))
        std::abort();
    }
  }

  // The same disk from the bytes in memory, laid out as in the file.
  MemorySource memory(image);
  Disk fromFile, fromMemory;
  std::string fileError, memoryError;
  std::optional<ImageFile> file, inMemory;
  fileError = Outcome([&] {
    file.emplace(path);
    file->ReadDisk(fromFile);
  });
  memoryError = Outcome([&] {
    inMemory.emplace(memory, path);
    inMemory->ReadDisk(fromMemory);
  });
  if (fileError != memoryError || fromFile.chain != fromMemory.chain || fromFile.end != fromMemory.end ||
      fromFile.entries.size() != static_cast<std::size_t>(surface.lines) ||
      fromMemory.entries.size() != fromFile.entries.size())
    std::abort();
  for (std::size_t i = 0; i < fromFile.entries.size(); ++i)
    if (fromFile.entries[i].Bytes != fromMemory.entries[i].Bytes) std::abort();
  if (file && inMemory) CheckFiles(*file, *inMemory, fromFile, 2);

  // The disk's map: every cell counted once, and each file's chain the one
  // the file reader follows (with the sector it stopped at, when the image
  // ends there or it cannot be read); its text and its JSON.
  if (inMemory && IsDiskFormat(inMemory->Format())) {
    Disk mapped;
    DiskMap map;
    Outcome([&] { ReadDiskMap(*inMemory, mapped, map); });
    unsigned cells = 0;
    for (unsigned count : map.counts) cells += count;
    if (cells != map.cells.size()) std::abort();
    FileBytes bytes;
    for (const MapFile& each : map.files) {
      inMemory->ReadFile(each.entry, bytes);
      const bool stopped = bytes.broke == ChainBreak::ImageEnds || bytes.broke == ChainBreak::Unreadable;
      if (each.broke != bytes.broke || each.chain.size() != bytes.sectors + (stopped ? 1u : 0u)) std::abort();
    }
    std::string text, json;
    AppendMapText(text, map, CharSet::UpperGraphics);
    AppendMapJson(json, path, map, CharSet::LowerUpper, "");
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || parsed["rows"].size() != map.tracks || parsed["files"].size() != map.files.size())
      std::abort();
  }

  // (Its first lines: the rest are drawn alike.)
  std::vector<C64Line> lines = C64Listing(fromFile, CharSet::LowerUpper);
  lines.resize(std::min<std::size_t>(lines.size(), 40));
  std::vector<std::uint8_t> png;
  const IndexedImage listing = DrawC64Lines(lines, CharSet::LowerUpper, kC64PictureMargin);
  if (!EncodePng(listing, png) || png.size() < 8 || png[1] != 'P') std::abort();
  return 0;
}
