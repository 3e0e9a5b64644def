#include "tools/LookCommands.h"

#include <exception>

#include "image/C64Listing.h"
#include "image/C64Picture.h"
#include "image/Disasm.h"
#include "image/DiskFile.h"
#include "image/DisplayText.h"
#include "image/ImageFile.h"
#include "image/Petscii.h"
#include "image/Picture.h"
#include "image/Png.h"
#include "image/ShowImage.h"
#include "rtl/Errors.h"
#include "tools/JsonLine.h"
#include "tools/OutFolder.h"
#include "tools/Output.h"
#include "tools/ViewEntry.h"

namespace {

constexpr char kMarks[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The name as the C64 lists it: its bytes up to the first shifted space.
std::string NameText(const DirEntry& entry, CharSet set) {
  std::string_view name = entry.Name();
  name = name.substr(0, name.find('\xA0'));
  return PetsciiToUtf8(name, set);
}

std::string Padded(std::string text, std::size_t width, std::size_t columns) {
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

std::string Number(unsigned n, std::size_t width) {
  std::string text = std::to_string(n);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Each file's place as --view names it: its number in its directory, after
// its partition's place and a slash for a sub-directory's ("3/2").
std::vector<std::string> ViewPlaces(const DiskMap& map) {
  std::vector<std::string> places(map.files.size());
  std::vector<unsigned> listed(map.files.size() + 1, 0);  // entries so far, by directory (parent + 1)
  for (std::size_t i = 0; i < map.files.size(); ++i) {
    const std::int16_t parent = map.files[i].parent;
    const unsigned n = ++listed[static_cast<std::size_t>(parent + 1)];
    places[i] = (parent == kNoOwner ? std::string() : places[static_cast<std::size_t>(parent)] + "/") + std::to_string(n);
  }
  return places;
}

// Who claims a cross-linked cell, in words: "A B", "directory and BAM, H".
std::string OwnerText(std::int16_t owner) {
  return owner == kDirectoryOwner ? std::string("directory and BAM") : std::string(1, MapMark(static_cast<std::size_t>(owner)));
}

struct Use {
  SectorUse use;
  char mark;
  const char* text;
};
constexpr Use kLegend[] = {
    {SectorUse::Free, '.', "free"},
    {SectorUse::Bam, '#', "header and BAM"},
    {SectorUse::Directory, '$', "directory"},
    {SectorUse::File, 'A', "a file's (A-Z, a-z, 0-9 by entry, below)"},
    {SectorUse::Used, '+', "used in the BAM, no file's"},
    {SectorUse::CrossLinked, '*', "cross-linked: claimed twice"},
    {SectorUse::MarkedFree, '!', "a file's, but free in the BAM"},
    {SectorUse::Unreadable, '?', "unreadable"},
};

// The first and last track the BAM does not hold, in runs: "36-40".
std::string TracksWithoutBam(const DiskMap& map) {
  std::string text;
  for (unsigned t = 1; t <= map.tracks; ++t) {
    if (map.bamTracks.test(t)) continue;
    unsigned last = t;
    while (last < map.tracks && !map.bamTracks.test(last + 1)) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(t);
    if (last > t) text += "-" + std::to_string(last);
    t = last;
  }
  return text;
}

}  // namespace

char MapMark(std::size_t file) { return kMarks[file % (sizeof kMarks - 1)]; }

char MapCellChar(const MapCell& cell) {
  switch (cell.use) {
    case SectorUse::Free: return '.';
    case SectorUse::Bam: return '#';
    case SectorUse::Directory: return '$';
    case SectorUse::File: return MapMark(static_cast<std::size_t>(cell.owner));
    case SectorUse::Used: return '+';
    case SectorUse::CrossLinked: return '*';
    case SectorUse::MarkedFree: return '!';
    case SectorUse::Unreadable: return '?';
  }
  return '?';
}

void AppendMapText(std::string& out, const DiskMap& map, CharSet set) {
  unsigned widest = 0;
  for (unsigned t = 1; t <= map.tracks; ++t) widest = std::max<unsigned>(widest, map.SectorsOn(t));
  // The ruler: the tens over every tenth sector, then the units.
  std::string tens = "     ", units = "     ";
  for (unsigned s = 0; s < widest; ++s) {
    tens += s % 10 == 0 ? static_cast<char>('0' + s / 10 % 10) : ' ';
    units += static_cast<char>('0' + s % 10);
  }
  out += tens + "\n" + units + "\n";
  for (unsigned t = 1; t <= map.tracks; ++t) {
    out += Number(t, 4) + ' ';
    for (unsigned s = 0; s < map.SectorsOn(t); ++s) out += MapCellChar(map.At(t, s));
    out += '\n';
  }
  out += '\n';
  for (const Use& use : kLegend)
    out += std::string(1, use.mark) + "  " + Padded(use.text, 44, std::string_view(use.text).size()) +
           Number(map.counts[static_cast<unsigned>(use.use)], 5) + "\n";
  const std::string noBam = TracksWithoutBam(map);
  if (!noBam.empty()) out += "tracks the BAM does not hold: " + noBam + "\n";

  if (!map.files.empty()) out += '\n';
  const std::vector<std::string> places = ViewPlaces(map);
  for (std::size_t i = 0; i < map.files.size(); ++i) {
    const MapFile& file = map.files[i];
    const std::size_t sectors = file.chain.size() + file.sideSectors.size();
    std::string_view raw = file.entry.Name();
    raw = raw.substr(0, raw.find('\xA0'));
    out += std::string(1, MapMark(i)) + "  " + Padded(places[i], 7, places[i].size()) + ' ' +
           Padded('"' + NameText(file.entry, set) + '"', 18, raw.size() + 2) + ' ' + TypeName(file.entry.Kind()) +
           ' ' + Number(static_cast<unsigned>(sectors), 5) + (sectors == 1 ? " sector" : " sectors");
    const auto count = [&file](SectorUse use) { return file.counts[static_cast<unsigned>(use)]; };
    if (count(SectorUse::CrossLinked)) out += ", " + std::to_string(count(SectorUse::CrossLinked)) + " cross-linked";
    if (count(SectorUse::MarkedFree)) out += ", " + std::to_string(count(SectorUse::MarkedFree)) + " free in the BAM";
    if (count(SectorUse::Unreadable)) out += ", " + std::to_string(count(SectorUse::Unreadable)) + " unreadable";
    const std::string broke = ChainBreakText(file);
    if (!broke.empty()) out += "; " + broke;
    out += '\n';
  }

  bool heading = false;
  for (unsigned t = 1; t <= map.tracks; ++t) {
    for (unsigned s = 0; s < map.SectorsOn(t); ++s) {
      const MapCell& cell = map.At(t, s);
      if (cell.use != SectorUse::CrossLinked) continue;
      if (!heading) out += "\ncross-linked sectors:\n";
      heading = true;
      out += Padded("  " + std::to_string(t) + "/" + std::to_string(s), 9,
                    2 + std::to_string(t).size() + 1 + std::to_string(s).size()) +
             OwnerText(cell.owner) + (cell.owner == kDirectoryOwner ? ", " : " ") + OwnerText(cell.other) + "\n";
    }
  }
}

void AppendMapJson(std::string& out, std::string_view path, const DiskMap& map, CharSet set,
                   std::string_view error) {
  const auto sectors = [&out](const std::vector<TrackSector>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ',';
      out += '[' + std::to_string(list[i].track) + ',' + std::to_string(list[i].sector) + ']';
    }
    out += ']';
  };
  const auto counts = [&out](const std::array<unsigned, kSectorUses>& counts) {
    out += '{';
    for (unsigned u = 0; u < kSectorUses; ++u) {
      if (u) out += ',';
      out += '"';
      out += SectorUseName(static_cast<SectorUse>(u));
      out += "\":" + std::to_string(counts[u]);
    }
    out += '}';
  };
  // An owner as its file's number from 1; 0 for the directory and BAM.
  const auto owner = [](std::int16_t o) { return std::to_string(o == kDirectoryOwner ? 0 : o + 1); };

  out += "{\"path\":";
  AppendJsonString(out, path);
  out += ",\"tracks\":" + std::to_string(map.tracks) + ",\"rows\":[";
  for (unsigned t = 1; t <= map.tracks; ++t) {
    if (t > 1) out += ',';
    out += '"';
    for (unsigned s = 0; s < map.SectorsOn(t); ++s) out += MapCellChar(map.At(t, s));
    out += '"';
  }
  out += "],\"counts\":";
  counts(map.counts);
  out += ",\"bam_tracks\":[";
  bool first = true;
  for (unsigned t = 1; t <= map.tracks; ++t)
    if (map.bamTracks.test(t)) {
      out += (first ? "" : ",") + std::to_string(t);
      first = false;
    }
  out += "],\"files\":[";
  const std::vector<std::string> places = ViewPlaces(map);
  for (std::size_t i = 0; i < map.files.size(); ++i) {
    const MapFile& file = map.files[i];
    if (i) out += ',';
    out += "{\"file\":" + std::to_string(i + 1) + ",\"view\":\"" + places[i] + "\",\"in\":" +
           (file.parent == kNoOwner ? std::string("null") : std::to_string(file.parent + 1)) + ",\"mark\":\"" +
           MapMark(i) + "\",\"name\":";
    AppendJsonString(out, NameText(file.entry, set));
    out += ",\"type\":\"";
    out += TypeName(file.entry.Kind());
    out += "\",\"chain\":";
    sectors(file.chain);
    out += ",\"side_sectors\":";
    sectors(file.sideSectors);
    out += ",\"counts\":";
    counts(file.counts);
    out += ",\"broke\":";
    const std::string broke = ChainBreakText(file);
    if (broke.empty())
      out += "null";
    else
      AppendJsonString(out, broke);
    out += '}';
  }
  out += "],\"cross_linked\":[";
  first = true;
  for (unsigned t = 1; t <= map.tracks; ++t)
    for (unsigned s = 0; s < map.SectorsOn(t); ++s) {
      const MapCell& cell = map.At(t, s);
      if (cell.use != SectorUse::CrossLinked) continue;
      out += (first ? "" : ",") + std::string("{\"track\":") + std::to_string(t) + ",\"sector\":" +
             std::to_string(s) + ",\"owners\":[" + owner(cell.owner) + ',' + owner(cell.other) + "]}";
      first = false;
    }
  out += "],\"error\":";
  if (error.empty())
    out += "null";
  else
    AppendJsonString(out, error);
  out += "}\n";
}

namespace {

// What went wrong in a command, gathered for stderr: each failure a line
// that names the path it is about (the image's, unless another is named).
class Failures {
 public:
  explicit Failures(const std::string& image) : image_(image) {}
  void operator()(const std::string& message) { At(image_, message); }
  void At(const std::string& path, const std::string& message) { lines_ += PathText(path) + ": " + message + "\n"; }
  const std::string& Lines() const { return lines_; }

 private:
  const std::string& image_;
  std::string lines_;
};

// Runs a command on the one image of the options: its output and errors
// on the streams, the exit status back.
template <class Command>
int RunOnImage(const ListerOptions& options, const char* what, Command command) {
  Output out;
  const std::string& path = options.paths.front();
  std::string text;
  Failures fail(path);
  try {
    command(path, text, fail);
  } catch (const std::exception& e) {
    fail(ErrorBoxText(e.what()));
  }
  out.Text(text);
  if (!fail.Lines().empty()) out.Error(fail.Lines());  // after what was printed, as the listing's errors come
  if (!out.Finish()) {
    out.Error(std::string("sektorskop-list: cannot write the ") + what + "\n");
    return kSomethingFailed;
  }
  return fail.Lines().empty() ? kListed : kSomethingFailed;
}

}  // namespace

int RunMap(const ListerOptions& options) {
  return RunOnImage(options, "map", [&options](const std::string& path, std::string& text, Failures& fail) {
    Disk disk;
    DiskMap map;
    std::string error;
    try {
      ReadDiskMap(path, disk, map);
    } catch (const EInOutError& e) {
      if (map.cells.empty()) throw;
      error = ErrorBoxText(e.what());  // a directory cut short: the map of what was read
    }
    if (options.json)
      AppendMapJson(text, path, map, options.set, error);
    else
      AppendMapText(text, map, options.set);
    if (!error.empty()) fail(error);
  });
}

namespace {

// The file of the entry --view names ([PARTITION/...]N, each partition by
// its number or name, as --view goes into them), read into `file`; false,
// with the failure told, when there is no such entry.
bool ReadViewFile(const ListerOptions& options, FileBytes& file, Failures& fail) {
  ImageFile image(options.paths.front());
  ViewedDirectory dir;
  std::string error;
  if (!ReadViewedDirectory(image, options.viewIn, dir, error)) {
    fail(error);
    return false;
  }
  const DiskEntry* entry = FindEntry(dir.disk, std::to_string(options.view));
  if (!entry) {
    fail(dir.whole ? "there is no entry " + dir.where + std::to_string(options.view) : dir.cut);
    return false;
  }
  image.ReadFile(*entry, file);
  if (!file.Whole()) fail("entry " + dir.where + std::to_string(options.view) + ": " + file.Reason());
  return true;
}

// Writes the bytes to a new file at `path` (made in its folder, which is
// made if missing); never over an existing file.
void WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes, Failures& fail) {
  const std::size_t nameAt = OutNameAt(path);
  const std::string folderPath = path.substr(0, nameAt), name = path.substr(nameAt);
  OutFolder folder;
  std::string error;
  if (name.empty()) {
    fail.At(path, "no file name");
  } else if (!folder.Open(folderPath, error)) {
    fail.At(folderPath, error);
  } else {
    switch (folder.WriteNew(name, bytes.data(), bytes.size(), error)) {
      case OutFolder::Made::Written: break;
      case OutFolder::Made::Exists: fail.At(path, "exists already, not overwritten"); break;
      case OutFolder::Made::Failed: fail.At(path, error); break;
    }
  }
}

}  // namespace

int RunDisasm(const ListerOptions& options) {
  return RunOnImage(options, "disassembly", [&options](const std::string&, std::string& text, Failures& fail) {
    FileBytes file;
    if (!ReadViewFile(options, file, fail)) return;
    for (const DisasmLine& line : DisassembleProgram(file.bytes)) text += DisasmLineText(line) + "\n";
    if (file.bytes.size() < 2 && file.Whole())
      fail("entry " + std::to_string(options.view) + " is too short to hold a load address");
  });
}

int RunPng(const ListerOptions& options) {
  return RunOnImage(options, "picture", [&options](const std::string& path, std::string&, Failures& fail) {
    IndexedImage image;
    if (options.view) {
      FileBytes file;
      if (!ReadViewFile(options, file, fail)) return;
      Picture picture;
      if (!DecodePicture(file.bytes, picture)) {
        fail("entry " + std::to_string(options.view) + " is no picture of a known format");
        return;
      }
      image = std::move(picture.image);
    } else {
      ImageFile source(path);
      Disk disk;
      std::string cut;
      if (!ReadEntries(source, nullptr, disk, cut)) fail(cut);
      image = DrawC64Lines(C64Listing(disk, options.set), options.set, kC64PictureMargin);
    }
    std::vector<std::uint8_t> png;
    if (!EncodePng(image, png)) {
      fail("the picture cannot be written as PNG");
      return;
    }
    WriteNewFile(options.pngTo, png, fail);
  });
}
